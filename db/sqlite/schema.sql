-- ORVENTAPLISTO database schema: SQLite 3.
--
-- Apply with: sqlite3 <file> < schema.sql, then seed.sql. SQLite checks the
-- foreign keys only on connections that run PRAGMA foreign_keys = ON. Dates are
-- stored as ISO text (YYYY-MM-DD, YYYY-MM-DD HH:MM:SS), as SQLite's date
-- functions write them.
--
-- Conventions shared by the four schema files (they define the same tables,
-- columns, keys and foreign keys in the same order, and tests/schema compares
-- them):
--  * keys are codigo INTEGER. The program takes new keys as maximum plus one,
--    so there are no sequences. compras_produtos, whose rows come without a
--    key, is the one table whose key the database fills.
--  * money is NUMERIC(15,2), quantities, unit prices and factors NUMERIC(15,4).
--  * yes/no columns are CHAR(1) holding S or N whatever the session's
--    language, other one-letter codes are CHAR(1) too.
--  * CNPJ, CPF, CEP and phone numbers are kept as digits in VARCHAR columns.
--    Text lengths are our choice: names and addresses 100, descriptions 60 to
--    200, documents 18, phones 20, permission strings 500.
--  * date_update, date_access and hour_access are audit columns that the record
--    screens fill when a table has them.
--  * a foreign key is declared wherever a column holds another table's key.
--    Before deleting a record the program deletes the rows of every table whose
--    foreign key refers to it (found through the catalogue), and ON DELETE
--    CASCADE on the detail tables carries that one step further down. Columns
--    that refer to their own table have no foreign key (see usuarios, clientes).
--  * comments hold no semicolon, so a runner may split the file at semicolons.

-- States (basic table): descricao holds the two-letter abbreviation, which is what
-- cidades.uf and the postal-code look-up compare with.
CREATE TABLE ufs (
  codigo INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(60)
);

-- Cities. descricao in upper case (the postal-code look-up finds a city by the
-- upper-cased name), uf holds the state abbreviation of ufs.descricao.
CREATE TABLE cidades (
  codigo INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(100),
  uf VARCHAR(2),
  codiibge INTEGER
);

-- Product groups (basic table).
CREATE TABLE grupos (
  codigo INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(60)
);

-- Product brands (basic table).
CREATE TABLE marcas (
  codigo INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(60)
);

-- Vehicle makers (basic table).
CREATE TABLE montadoras (
  codigo INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(60)
);

-- Vehicle models (basic table), looked up by the client vehicles.
CREATE TABLE carros (
  codigo INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(60)
);

-- Companies. cnpj holds the 14 digits without mask, it also names the company's
-- folder tree. Company 1 is the head office and cannot be deleted.
CREATE TABLE empresas (
  codigo INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(100),
  razsoc VARCHAR(100),
  cnpj VARCHAR(18),
  endereco VARCHAR(100),
  numero VARCHAR(10),
  bairro VARCHAR(60),
  codiuf INTEGER,
  codicidade INTEGER,
  cep VARCHAR(10),
  site VARCHAR(100),
  email VARCHAR(100),
  fone1 VARCHAR(20),
  descrifone1 VARCHAR(30),
  FOREIGN KEY (codiuf) REFERENCES ufs (codigo),
  FOREIGN KEY (codicidade) REFERENCES cidades (codigo)
);

-- Employees of a company. ativo and vendedor hold S or N, tipo is
-- the situation code: E (efetivo) or T (temporario).
CREATE TABLE funcionarios (
  codigo INTEGER NOT NULL PRIMARY KEY,
  codiemp INTEGER,
  nome VARCHAR(100),
  ativo CHAR(1),
  vendedor CHAR(1),
  tipo CHAR(1),
  email VARCHAR(100),
  fone1 VARCHAR(20),
  date_update TIMESTAMP,
  date_access DATE,
  hour_access TIME,
  FOREIGN KEY (codiemp) REFERENCES empresas (codigo)
);

-- Users: one row per person and company, every row of one person with the same
-- e-mail. senha is the password digest: MD5 of nome followed by the password,
-- 32 upper-case hexadecimal digits. master and externo hold S or N.
-- id_grupo names the user whose permissions this user takes over, it is left
-- without a foreign key on purpose: a record delete removes every row that refers
-- to the record, and a self reference would delete the whole group with it.
CREATE TABLE usuarios (
  codigo INTEGER NOT NULL PRIMARY KEY,
  codiemp INTEGER,
  nome VARCHAR(100),
  email VARCHAR(100),
  senha VARCHAR(32),
  master CHAR(1),
  externo CHAR(1),
  codifunc INTEGER,
  avatar VARCHAR(255),
  id_grupo INTEGER,
  dtcadastro TIMESTAMP,
  FOREIGN KEY (codiemp) REFERENCES empresas (codigo),
  FOREIGN KEY (codifunc) REFERENCES funcionarios (codigo)
);

-- Companies that a user may enter besides the user's own.
CREATE TABLE usuarios_empresa (
  codiuser INTEGER NOT NULL,
  codiemp INTEGER NOT NULL,
  PRIMARY KEY (codiuser, codiemp),
  FOREIGN KEY (codiuser) REFERENCES usuarios (codigo) ON DELETE CASCADE,
  FOREIGN KEY (codiemp) REFERENCES empresas (codigo)
);

-- One row per user with one text column per permission area: the permission
-- string (50 characters of 1 and 0) scrambled by the program, which makes it
-- about twice as long plus two characters, 500 leaves room. Every menu option
-- that has permission entries has its column here: ovracing (OV Racing),
-- empresas, funcionarios, clientes, clientes_revisoes, reportmenuclientes
-- (client reports) and usuarios. Options without permission entries have no
-- column and are therefore open to everyone, and so is the report processing
-- area "relatorios", which no screen can edit. Every text column of this
-- table is taken as a permission column by the registration, so add no other
-- text column here.
CREATE TABLE usuarios_restricoes (
  codiuser INTEGER NOT NULL PRIMARY KEY,
  codiemp INTEGER,
  ovracing VARCHAR(500),
  empresas VARCHAR(500),
  funcionarios VARCHAR(500),
  clientes VARCHAR(500),
  clientes_revisoes VARCHAR(500),
  reportmenuclientes VARCHAR(500),
  usuarios VARCHAR(500),
  FOREIGN KEY (codiuser) REFERENCES usuarios (codigo) ON DELETE CASCADE,
  FOREIGN KEY (codiemp) REFERENCES empresas (codigo)
);

-- Client classifications read by the full client report, valor_p13 and
-- valor_p45 are the classification's price factors (four decimals).
CREATE TABLE tiposclientes (
  codigo INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(60),
  valor_p13 NUMERIC(15,4),
  valor_p45 NUMERIC(15,4)
);

-- Payment methods read by the full client report.
CREATE TABLE formaspagamento (
  codigo INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(60)
);

-- Clients of a company. pessoa is F (individual, CPF) or J (company, CNPJ),
-- cnpj_cpf, cep and phones hold digits only. codiclipai is the client that answers
-- financially for this one, like usuarios.id_grupo it has no foreign key, so that
-- deleting a client does not delete the clients it answers for. codibairro is kept
-- for the responsible-client search, there is no district table.
CREATE TABLE clientes (
  codigo INTEGER NOT NULL PRIMARY KEY,
  codiemp INTEGER,
  dtcadastro DATE,
  dtaniversario DATE,
  pessoa CHAR(1),
  cnpj_cpf VARCHAR(18),
  cgf_rg VARCHAR(20),
  nome VARCHAR(100),
  razsoc VARCHAR(100),
  contato VARCHAR(60),
  tipoendereco VARCHAR(20),
  endereco VARCHAR(100),
  numero VARCHAR(10),
  complemento VARCHAR(60),
  bairro VARCHAR(60),
  codibairro INTEGER,
  cep VARCHAR(10),
  codiuf INTEGER,
  codicidade INTEGER,
  codiibge INTEGER,
  site VARCHAR(100),
  email VARCHAR(100),
  ddd1 VARCHAR(3),
  fone1 VARCHAR(20),
  descrifone1 VARCHAR(30),
  ddd2 VARCHAR(3),
  fone2 VARCHAR(20),
  descrifone2 VARCHAR(30),
  fone3 VARCHAR(20),
  descrifone3 VARCHAR(30),
  fone4 VARCHAR(20),
  enderecoentrega VARCHAR(100),
  numeroentrega VARCHAR(10),
  bairroentrega VARCHAR(60),
  cepentrega VARCHAR(10),
  codiufentrega INTEGER,
  codicidadeentrega INTEGER,
  enderecocobranca VARCHAR(100),
  numerocobranca VARCHAR(10),
  bairrocobranca VARCHAR(60),
  cepcobranca VARCHAR(10),
  codiufcobranca INTEGER,
  codicidadecobranca INTEGER,
  codiclipai INTEGER,
  codiclassifcli INTEGER,
  codiformapagto INTEGER,
  codifunc INTEGER,
  codifunc2 INTEGER,
  ativo CHAR(1),
  bloqueado CHAR(1),
  date_update TIMESTAMP,
  date_access DATE,
  hour_access TIME,
  FOREIGN KEY (codiemp) REFERENCES empresas (codigo),
  FOREIGN KEY (codiuf) REFERENCES ufs (codigo),
  FOREIGN KEY (codicidade) REFERENCES cidades (codigo),
  FOREIGN KEY (codiufentrega) REFERENCES ufs (codigo),
  FOREIGN KEY (codicidadeentrega) REFERENCES cidades (codigo),
  FOREIGN KEY (codiufcobranca) REFERENCES ufs (codigo),
  FOREIGN KEY (codicidadecobranca) REFERENCES cidades (codigo),
  FOREIGN KEY (codiclassifcli) REFERENCES tiposclientes (codigo),
  FOREIGN KEY (codiformapagto) REFERENCES formaspagamento (codigo),
  FOREIGN KEY (codifunc) REFERENCES funcionarios (codigo),
  FOREIGN KEY (codifunc2) REFERENCES funcionarios (codigo)
);

-- Vehicles of a client (detail form of the clients screen).
CREATE TABLE clientes_veiculos (
  codigo INTEGER NOT NULL PRIMARY KEY,
  codicli INTEGER,
  codicarro INTEGER,
  placa VARCHAR(10),
  ativo CHAR(1),
  FOREIGN KEY (codicli) REFERENCES clientes (codigo) ON DELETE CASCADE,
  FOREIGN KEY (codicarro) REFERENCES carros (codigo)
);

-- Revisions of a client's vehicles (detail form of the clients screen).
-- Deleting a vehicle keeps its revisions with an empty vehicle. placa is the
-- chosen vehicle's plate, which the vehicle lookup copies and also searches by.
CREATE TABLE clientes_revisoes (
  codigo INTEGER NOT NULL PRIMARY KEY,
  codicli INTEGER,
  codiveiculo INTEGER,
  placa VARCHAR(10),
  km_revisao INTEGER,
  total NUMERIC(15,2),
  data DATE,
  FOREIGN KEY (codicli) REFERENCES clientes (codigo) ON DELETE CASCADE,
  FOREIGN KEY (codiveiculo) REFERENCES clientes_veiculos (codigo) ON DELETE SET NULL
);

-- Suppliers, shared by all companies.
CREATE TABLE fornecedores (
  codigo INTEGER NOT NULL PRIMARY KEY,
  nome VARCHAR(100),
  cnpj VARCHAR(18),
  email VARCHAR(100),
  fone1 VARCHAR(20),
  date_update TIMESTAMP,
  date_access DATE,
  hour_access TIME
);

-- Products, shared by all companies, prices with two decimals.
CREATE TABLE produtos (
  codigo INTEGER NOT NULL PRIMARY KEY,
  descricao VARCHAR(100),
  codigrupo INTEGER,
  codimarca INTEGER,
  valor_compra NUMERIC(15,2),
  valor_venda NUMERIC(15,2),
  date_update TIMESTAMP,
  date_access DATE,
  hour_access TIME,
  FOREIGN KEY (codigrupo) REFERENCES grupos (codigo),
  FOREIGN KEY (codimarca) REFERENCES marcas (codigo)
);

-- Purchases of a company.
CREATE TABLE compras (
  codigo INTEGER NOT NULL PRIMARY KEY,
  codiemp INTEGER,
  codiforn INTEGER,
  dtcadastro DATE,
  date_update TIMESTAMP,
  date_access DATE,
  hour_access TIME,
  FOREIGN KEY (codiemp) REFERENCES empresas (codigo),
  FOREIGN KEY (codiforn) REFERENCES fornecedores (codigo)
);

-- Items of a purchase. The purchases screen writes the items without a key of
-- their own, so codigo is filled by the database. qtde, valorunit and
-- totalprod keep four decimals (totalprod is rounded to four).
CREATE TABLE compras_produtos (
  codigo INTEGER NOT NULL PRIMARY KEY,
  codiemp INTEGER,
  codicompra INTEGER,
  data DATE,
  codiprod INTEGER,
  qtde NUMERIC(15,4),
  valorunit NUMERIC(15,4),
  totalprod NUMERIC(15,4),
  FOREIGN KEY (codiemp) REFERENCES empresas (codigo),
  FOREIGN KEY (codicompra) REFERENCES compras (codigo) ON DELETE CASCADE,
  FOREIGN KEY (codiprod) REFERENCES produtos (codigo)
);

-- Receipts. data is the receipt's date, localedata is the printed place-and-date
-- text of the receipt form.
CREATE TABLE recibos (
  codigo INTEGER NOT NULL PRIMARY KEY,
  codiemp INTEGER,
  data DATE,
  recebi_de VARCHAR(100),
  endereco VARCHAR(150),
  valor NUMERIC(15,2),
  descricao VARCHAR(200),
  descricao2 VARCHAR(200),
  descricao3 VARCHAR(200),
  emitente VARCHAR(100),
  emitcnpjcpf VARCHAR(18),
  localedata VARCHAR(100),
  emitender VARCHAR(150),
  date_update TIMESTAMP,
  date_access DATE,
  hour_access TIME,
  FOREIGN KEY (codiemp) REFERENCES empresas (codigo)
);

-- Cash movements: the opening of a cash box (caixa_id) on a date with its
-- opening balance, which may be negative.
CREATE TABLE movcaixa (
  codigo INTEGER NOT NULL PRIMARY KEY,
  codiemp INTEGER,
  data DATE,
  caixa_id INTEGER,
  saldo_ini NUMERIC(15,2),
  date_update TIMESTAMP,
  date_access DATE,
  hour_access TIME,
  FOREIGN KEY (codiemp) REFERENCES empresas (codigo)
);

-- Holidays. facultativo, municipal, estadual and federal hold S or N,
-- tipo is M (municipal), E (estadual) or F (federal).
CREATE TABLE feriados (
  codigo INTEGER NOT NULL PRIMARY KEY,
  data DATE,
  descricao VARCHAR(100),
  facultativo CHAR(1),
  municipal CHAR(1),
  estadual CHAR(1),
  federal CHAR(1),
  tipo CHAR(1)
);

-- Example of a table with a text key: new keys are the next number, zero-padded
-- to the key's six characters.
CREATE TABLE t040001 (
  codigo VARCHAR(6) NOT NULL PRIMARY KEY,
  descricao VARCHAR(100)
);

-- Example of a table with a compound key (id first, then itemdate).
CREATE TABLE tb_compoundpk (
  id INTEGER NOT NULL,
  itemdate DATE NOT NULL,
  description VARCHAR(100),
  PRIMARY KEY (id, itemdate)
);

-- Work row of the report menus: one filter column per menu (codicli for the
-- clients menu). The menus insert a row and never post it.
CREATE TABLE tb_reports (
  codigo INTEGER NOT NULL PRIMARY KEY,
  codicli INTEGER,
  FOREIGN KEY (codicli) REFERENCES clientes (codigo)
);

-- Chart data of the dashboards, read in the database's order: serie is the
-- label, value1 and value2 the two data sets (four decimals).
CREATE TABLE tb_graphs (
  codigo INTEGER NOT NULL PRIMARY KEY,
  serie VARCHAR(50),
  value1 NUMERIC(15,4),
  value2 NUMERIC(15,4)
);

-- Registration requests, read by a query of the service module that nothing
-- opens yet. The columns are our choice.
CREATE TABLE solicitacao_cadastro (
  codigo INTEGER NOT NULL PRIMARY KEY,
  nome VARCHAR(100),
  email VARCHAR(100),
  dtcadastro TIMESTAMP
);
