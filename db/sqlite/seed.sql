-- ORVENTAPLISTO seed data: SQLite. Run after schema.sql, dates are relative to
-- the day the seed is loaded (SQLite's 'now' is UTC).
--
-- All names, addresses, e-mail addresses and document numbers here are made up.
-- The four seed files hold the same rows, keep them in step.


-- States: the 27 federative units, by abbreviation.
INSERT INTO ufs (codigo, descricao) VALUES (1, 'AC');
INSERT INTO ufs (codigo, descricao) VALUES (2, 'AL');
INSERT INTO ufs (codigo, descricao) VALUES (3, 'AM');
INSERT INTO ufs (codigo, descricao) VALUES (4, 'AP');
INSERT INTO ufs (codigo, descricao) VALUES (5, 'BA');
INSERT INTO ufs (codigo, descricao) VALUES (6, 'CE');
INSERT INTO ufs (codigo, descricao) VALUES (7, 'DF');
INSERT INTO ufs (codigo, descricao) VALUES (8, 'ES');
INSERT INTO ufs (codigo, descricao) VALUES (9, 'GO');
INSERT INTO ufs (codigo, descricao) VALUES (10, 'MA');
INSERT INTO ufs (codigo, descricao) VALUES (11, 'MG');
INSERT INTO ufs (codigo, descricao) VALUES (12, 'MS');
INSERT INTO ufs (codigo, descricao) VALUES (13, 'MT');
INSERT INTO ufs (codigo, descricao) VALUES (14, 'PA');
INSERT INTO ufs (codigo, descricao) VALUES (15, 'PB');
INSERT INTO ufs (codigo, descricao) VALUES (16, 'PE');
INSERT INTO ufs (codigo, descricao) VALUES (17, 'PI');
INSERT INTO ufs (codigo, descricao) VALUES (18, 'PR');
INSERT INTO ufs (codigo, descricao) VALUES (19, 'RJ');
INSERT INTO ufs (codigo, descricao) VALUES (20, 'RN');
INSERT INTO ufs (codigo, descricao) VALUES (21, 'RO');
INSERT INTO ufs (codigo, descricao) VALUES (22, 'RR');
INSERT INTO ufs (codigo, descricao) VALUES (23, 'RS');
INSERT INTO ufs (codigo, descricao) VALUES (24, 'SC');
INSERT INTO ufs (codigo, descricao) VALUES (25, 'SE');
INSERT INTO ufs (codigo, descricao) VALUES (26, 'SP');
INSERT INTO ufs (codigo, descricao) VALUES (27, 'TO');

-- Cities: some state capitals with their IBGE codes.
INSERT INTO cidades (codigo, descricao, uf, codiibge) VALUES (1, 'SÃO PAULO', 'SP', 3550308);
INSERT INTO cidades (codigo, descricao, uf, codiibge) VALUES (2, 'RIO DE JANEIRO', 'RJ', 3304557);
INSERT INTO cidades (codigo, descricao, uf, codiibge) VALUES (3, 'BELO HORIZONTE', 'MG', 3106200);
INSERT INTO cidades (codigo, descricao, uf, codiibge) VALUES (4, 'CURITIBA', 'PR', 4106902);
INSERT INTO cidades (codigo, descricao, uf, codiibge) VALUES (5, 'PORTO ALEGRE', 'RS', 4314902);
INSERT INTO cidades (codigo, descricao, uf, codiibge) VALUES (6, 'SALVADOR', 'BA', 2927408);
INSERT INTO cidades (codigo, descricao, uf, codiibge) VALUES (7, 'RECIFE', 'PE', 2611606);
INSERT INTO cidades (codigo, descricao, uf, codiibge) VALUES (8, 'FORTALEZA', 'CE', 2304400);
INSERT INTO cidades (codigo, descricao, uf, codiibge) VALUES (9, 'BRASÍLIA', 'DF', 5300108);
INSERT INTO cidades (codigo, descricao, uf, codiibge) VALUES (10, 'GOIÂNIA', 'GO', 5208707);

-- Basic tables.
INSERT INTO grupos (codigo, descricao) VALUES (1, 'PEÇAS');
INSERT INTO grupos (codigo, descricao) VALUES (2, 'LUBRIFICANTES');
INSERT INTO grupos (codigo, descricao) VALUES (3, 'ACESSÓRIOS');
INSERT INTO grupos (codigo, descricao) VALUES (4, 'SERVIÇOS');

INSERT INTO marcas (codigo, descricao) VALUES (1, 'MARCA EXEMPLO A');
INSERT INTO marcas (codigo, descricao) VALUES (2, 'MARCA EXEMPLO B');
INSERT INTO marcas (codigo, descricao) VALUES (3, 'MARCA EXEMPLO C');
INSERT INTO marcas (codigo, descricao) VALUES (4, 'MARCA EXEMPLO D');

INSERT INTO montadoras (codigo, descricao) VALUES (1, 'MONTADORA EXEMPLO A');
INSERT INTO montadoras (codigo, descricao) VALUES (2, 'MONTADORA EXEMPLO B');
INSERT INTO montadoras (codigo, descricao) VALUES (3, 'MONTADORA EXEMPLO C');

INSERT INTO carros (codigo, descricao) VALUES (1, 'SEDAN EXEMPLO 1.0');
INSERT INTO carros (codigo, descricao) VALUES (2, 'HATCH EXEMPLO 1.6');
INSERT INTO carros (codigo, descricao) VALUES (3, 'PICAPE EXEMPLO 2.0');
INSERT INTO carros (codigo, descricao) VALUES (4, 'SUV EXEMPLO 1.5');
INSERT INTO carros (codigo, descricao) VALUES (5, 'FURGÃO EXEMPLO 2.2');

-- Company 1, the head office.
INSERT INTO empresas (codigo, descricao, razsoc, cnpj, endereco, numero, bairro, codiuf, codicidade, cep, site, email, fone1, descrifone1) VALUES (1, 'EMPRESA EXEMPLO LTDA', 'EMPRESA EXEMPLO COMÉRCIO E SERVIÇOS LTDA', '99000000000159', 'RUA EXEMPLO', '100', 'CENTRO', 26, 1, '00000000', 'www.example.com', 'contato@example.com', '11900000000', 'COMERCIAL');

-- Employees.
INSERT INTO funcionarios (codigo, codiemp, nome, ativo, vendedor, tipo, email, fone1) VALUES (1, 1, 'ANA EXEMPLO', 'S', 'S', 'E', 'ana@example.com', '11900000101');
INSERT INTO funcionarios (codigo, codiemp, nome, ativo, vendedor, tipo, email, fone1) VALUES (2, 1, 'BRUNO MODELO', 'S', 'S', 'E', 'bruno@example.com', '11900000102');
INSERT INTO funcionarios (codigo, codiemp, nome, ativo, vendedor, tipo, email, fone1) VALUES (3, 1, 'CARLA TESTE', 'S', 'N', 'T', 'carla@example.com', '11900000103');
INSERT INTO funcionarios (codigo, codiemp, nome, ativo, vendedor, tipo, email, fone1) VALUES (4, 1, 'DIEGO AMOSTRA', 'N', 'S', 'E', 'diego@example.com', '11900000104');

-- Users. User 1 is the master user (log-in admin@example.com, password "admin":
-- change it after the first log-in). senha is MD5 over the upper-case name
-- followed by the password, in upper-case hexadecimal. The other users are
-- demonstration rows for the dashboards and have no password (they cannot log
-- in until one is set on the users screen).
INSERT INTO usuarios (codigo, codiemp, nome, email, senha, master, externo, codifunc, avatar, id_grupo, dtcadastro) VALUES (1, 1, 'ADMINISTRADOR', 'admin@example.com', '15E8982C53555EC54FFE339EED4335AA', 'S', 'N', NULL, 'avatar_1.png', NULL, CURRENT_TIMESTAMP);
INSERT INTO usuarios (codigo, codiemp, nome, email, senha, master, externo, codifunc, avatar, id_grupo, dtcadastro) VALUES (2, 1, 'ANA EXEMPLO', 'ana@example.com', NULL, 'N', 'S', 1, 'avatar_2.png', NULL, CURRENT_TIMESTAMP);
INSERT INTO usuarios (codigo, codiemp, nome, email, senha, master, externo, codifunc, avatar, id_grupo, dtcadastro) VALUES (3, 1, 'BRUNO MODELO', 'bruno@example.com', NULL, 'N', 'S', 2, 'avatar_3.png', NULL, CURRENT_TIMESTAMP);
INSERT INTO usuarios (codigo, codiemp, nome, email, senha, master, externo, codifunc, avatar, id_grupo, dtcadastro) VALUES (4, 1, 'CARLA TESTE', 'carla@example.com', NULL, 'N', 'N', 3, 'avatar_4.png', NULL, CURRENT_TIMESTAMP);
INSERT INTO usuarios (codigo, codiemp, nome, email, senha, master, externo, codifunc, avatar, id_grupo, dtcadastro) VALUES (5, 1, 'DIEGO AMOSTRA', 'diego@example.com', NULL, 'N', 'S', 4, 'avatar_5.png', 2, CURRENT_TIMESTAMP);

-- Every user may enter company 1.
INSERT INTO usuarios_empresa (codiuser, codiemp) VALUES (1, 1);
INSERT INTO usuarios_empresa (codiuser, codiemp) VALUES (2, 1);
INSERT INTO usuarios_empresa (codiuser, codiemp) VALUES (3, 1);
INSERT INTO usuarios_empresa (codiuser, codiemp) VALUES (4, 1);
INSERT INTO usuarios_empresa (codiuser, codiemp) VALUES (5, 1);

-- Restrictions row of the master user. The permission strings are scrambled by
-- the program with its own key, so the seed leaves them empty: an empty column
-- grants everything, and a master user is not checked against them anyway.
-- The demonstration users have no row, which also grants everything.
INSERT INTO usuarios_restricoes (codiuser, codiemp) VALUES (1, 1);

-- Client classifications and payment methods.
INSERT INTO tiposclientes (codigo, descricao, valor_p13, valor_p45) VALUES (1, 'VAREJO', 1.0000, 1.0000);
INSERT INTO tiposclientes (codigo, descricao, valor_p13, valor_p45) VALUES (2, 'ATACADO', 0.9500, 0.9000);
INSERT INTO tiposclientes (codigo, descricao, valor_p13, valor_p45) VALUES (3, 'ESPECIAL', 0.9000, 0.8500);

INSERT INTO formaspagamento (codigo, descricao) VALUES (1, 'DINHEIRO');
INSERT INTO formaspagamento (codigo, descricao) VALUES (2, 'PIX');
INSERT INTO formaspagamento (codigo, descricao) VALUES (3, 'CARTÃO DE CRÉDITO');
INSERT INTO formaspagamento (codigo, descricao) VALUES (4, 'BOLETO 30 DIAS');

-- Clients of company 1, registered across the last twelve months.
-- CPF and CNPJ numbers are made up (only their check digits are right).
INSERT INTO clientes (codigo, codiemp, dtcadastro, dtaniversario, pessoa, cnpj_cpf, cgf_rg, nome, razsoc, contato, tipoendereco, endereco, numero, complemento, bairro, codibairro, cep, codiuf, codicidade, codiibge, site, email, ddd1, fone1, descrifone1, ddd2, fone2, descrifone2, fone3, descrifone3, fone4, enderecoentrega, numeroentrega, bairroentrega, cepentrega, codiufentrega, codicidadeentrega, enderecocobranca, numerocobranca, bairrocobranca, cepcobranca, codiufcobranca, codicidadecobranca, codiclipai, codiclassifcli, codiformapagto, codifunc, codifunc2, ativo, bloqueado) VALUES (1, 1, date('now', '-350 days'), '1980-02-11', 'J', '99000101000120', '000100001', 'COMÉRCIO EXEMPLO ALFA', 'COMÉRCIO EXEMPLO ALFA LTDA', 'CONTATO EXEMPLO 1', 'RUA', 'RUA EXEMPLO', '110', 'SALA 1', 'CENTRO', NULL, '00000001', 26, 1, 3550308, 'www.example.com', 'cliente01@example.com', '11', '11900000201', 'COMERCIAL', '11', '11300000201', 'FIXO', NULL, NULL, '11910000201', 'AVENIDA MODELO', '201', 'DISTRITO EXEMPLO', '00001001', 26, 1, 'TRAVESSA EXEMPLO', '301', 'CENTRO', '00002001', 26, 1, NULL, 1, 1, 2, NULL, 'S', 'N');
INSERT INTO clientes (codigo, codiemp, dtcadastro, dtaniversario, pessoa, cnpj_cpf, cgf_rg, nome, razsoc, contato, tipoendereco, endereco, numero, complemento, bairro, codibairro, cep, codiuf, codicidade, codiibge, site, email, ddd1, fone1, descrifone1, ddd2, fone2, descrifone2, fone3, descrifone3, fone4, enderecoentrega, numeroentrega, bairroentrega, cepentrega, codiufentrega, codicidadeentrega, enderecocobranca, numerocobranca, bairrocobranca, cepcobranca, codiufcobranca, codicidadecobranca, codiclipai, codiclassifcli, codiformapagto, codifunc, codifunc2, ativo, bloqueado) VALUES (2, 1, date('now', '-321 days'), '1985-03-14', 'F', '90000010219', '2000002', 'FULANO DE TAL', 'FULANO DE TAL', NULL, 'RUA', 'RUA EXEMPLO', '120', NULL, 'BAIRRO MODELO', NULL, '00000002', 19, 2, 3304557, NULL, 'cliente02@example.com', '11', '11900000202', 'CELULAR', '11', '11300000202', 'FIXO', NULL, NULL, '11910000202', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2, 2, 1, NULL, 'S', 'N');
INSERT INTO clientes (codigo, codiemp, dtcadastro, dtaniversario, pessoa, cnpj_cpf, cgf_rg, nome, razsoc, contato, tipoendereco, endereco, numero, complemento, bairro, codibairro, cep, codiuf, codicidade, codiibge, site, email, ddd1, fone1, descrifone1, ddd2, fone2, descrifone2, fone3, descrifone3, fone4, enderecoentrega, numeroentrega, bairroentrega, cepentrega, codiufentrega, codicidadeentrega, enderecocobranca, numerocobranca, bairrocobranca, cepcobranca, codiufcobranca, codicidadecobranca, codiclipai, codiclassifcli, codiformapagto, codifunc, codifunc2, ativo, bloqueado) VALUES (3, 1, date('now', '-292 days'), '1992-07-01', 'J', '99000103000119', '000100003', 'OFICINA MODELO BETA', 'OFICINA MODELO BETA LTDA', 'CONTATO EXEMPLO 3', 'RUA', 'RUA EXEMPLO', '130', 'SALA 3', 'CENTRO', NULL, '00000003', 11, 3, 3106200, 'www.example.com', 'cliente03@example.com', '11', '11900000203', 'COMERCIAL', '11', '11300000203', 'FIXO', NULL, NULL, '11910000203', 'AVENIDA MODELO', '203', 'DISTRITO EXEMPLO', '00001003', 11, 3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 3, 3, 2, 2, 'S', 'N');
INSERT INTO clientes (codigo, codiemp, dtcadastro, dtaniversario, pessoa, cnpj_cpf, cgf_rg, nome, razsoc, contato, tipoendereco, endereco, numero, complemento, bairro, codibairro, cep, codiuf, codicidade, codiibge, site, email, ddd1, fone1, descrifone1, ddd2, fone2, descrifone2, fone3, descrifone3, fone4, enderecoentrega, numeroentrega, bairroentrega, cepentrega, codiufentrega, codicidadeentrega, enderecocobranca, numerocobranca, bairrocobranca, cepcobranca, codiufcobranca, codicidadecobranca, codiclipai, codiclassifcli, codiformapagto, codifunc, codifunc2, ativo, bloqueado) VALUES (4, 1, date('now', '-263 days'), '1978-11-23', 'F', '90000010480', '2000004', 'BELTRANO DA SILVA EXEMPLO', 'BELTRANO DA SILVA EXEMPLO', NULL, 'RUA', 'RUA EXEMPLO', '140', NULL, 'BAIRRO MODELO', NULL, '00000004', 18, 4, 4106902, NULL, 'cliente04@example.com', '11', '11900000204', 'CELULAR', '11', '11300000204', 'FIXO', NULL, NULL, '11910000204', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, 4, 1, NULL, 'S', 'N');
INSERT INTO clientes (codigo, codiemp, dtcadastro, dtaniversario, pessoa, cnpj_cpf, cgf_rg, nome, razsoc, contato, tipoendereco, endereco, numero, complemento, bairro, codibairro, cep, codiuf, codicidade, codiibge, site, email, ddd1, fone1, descrifone1, ddd2, fone2, descrifone2, fone3, descrifone3, fone4, enderecoentrega, numeroentrega, bairroentrega, cepentrega, codiufentrega, codicidadeentrega, enderecocobranca, numerocobranca, bairrocobranca, cepcobranca, codiufcobranca, codicidadecobranca, codiclipai, codiclassifcli, codiformapagto, codifunc, codifunc2, ativo, bloqueado) VALUES (5, 1, date('now', '-234 days'), '2001-05-30', 'J', '99000105000108', '000100005', 'TRANSPORTES EXEMPLO GAMA', 'TRANSPORTES EXEMPLO GAMA LTDA', 'CONTATO EXEMPLO 5', 'RUA', 'RUA EXEMPLO', '150', 'SALA 5', 'CENTRO', NULL, '00000005', 23, 5, 4314902, 'www.example.com', 'cliente05@example.com', '11', '11900000205', 'COMERCIAL', '11', '11300000205', 'FIXO', NULL, NULL, '11910000205', 'AVENIDA MODELO', '205', 'DISTRITO EXEMPLO', '00001005', 23, 5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2, 1, 2, NULL, 'S', 'N');
INSERT INTO clientes (codigo, codiemp, dtcadastro, dtaniversario, pessoa, cnpj_cpf, cgf_rg, nome, razsoc, contato, tipoendereco, endereco, numero, complemento, bairro, codibairro, cep, codiuf, codicidade, codiibge, site, email, ddd1, fone1, descrifone1, ddd2, fone2, descrifone2, fone3, descrifone3, fone4, enderecoentrega, numeroentrega, bairroentrega, cepentrega, codiufentrega, codicidadeentrega, enderecocobranca, numerocobranca, bairrocobranca, cepcobranca, codiufcobranca, codicidadecobranca, codiclipai, codiclassifcli, codiformapagto, codifunc, codifunc2, ativo, bloqueado) VALUES (6, 1, date('now', '-205 days'), '1990-01-09', 'F', '90000010642', '2000006', 'SICRANO SOUZA MODELO', 'SICRANO SOUZA MODELO', NULL, 'RUA', 'RUA EXEMPLO', '160', NULL, 'BAIRRO MODELO', NULL, '00000006', 5, 6, 2927408, NULL, 'cliente06@example.com', '11', '11900000206', 'CELULAR', '11', '11300000206', 'FIXO', NULL, NULL, '11910000206', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 3, 2, 1, 2, 'S', 'S');
INSERT INTO clientes (codigo, codiemp, dtcadastro, dtaniversario, pessoa, cnpj_cpf, cgf_rg, nome, razsoc, contato, tipoendereco, endereco, numero, complemento, bairro, codibairro, cep, codiuf, codicidade, codiibge, site, email, ddd1, fone1, descrifone1, ddd2, fone2, descrifone2, fone3, descrifone3, fone4, enderecoentrega, numeroentrega, bairroentrega, cepentrega, codiufentrega, codicidadeentrega, enderecocobranca, numerocobranca, bairrocobranca, cepcobranca, codiufcobranca, codicidadecobranca, codiclipai, codiclassifcli, codiformapagto, codifunc, codifunc2, ativo, bloqueado) VALUES (7, 1, date('now', '-176 days'), '1999-09-15', 'J', '99000107000105', '000100007', 'DISTRIBUIDORA MODELO DELTA', 'DISTRIBUIDORA MODELO DELTA LTDA', 'CONTATO EXEMPLO 7', 'RUA', 'RUA EXEMPLO', '170', 'SALA 7', 'CENTRO', NULL, '00000007', 16, 7, 2611606, 'www.example.com', 'cliente07@example.com', '11', '11900000207', 'COMERCIAL', '11', '11300000207', 'FIXO', NULL, NULL, '11910000207', NULL, NULL, NULL, NULL, NULL, NULL, 'TRAVESSA EXEMPLO', '307', 'CENTRO', '00002007', 26, 1, NULL, 1, 3, 2, NULL, 'S', 'N');
INSERT INTO clientes (codigo, codiemp, dtcadastro, dtaniversario, pessoa, cnpj_cpf, cgf_rg, nome, razsoc, contato, tipoendereco, endereco, numero, complemento, bairro, codibairro, cep, codiuf, codicidade, codiibge, site, email, ddd1, fone1, descrifone1, ddd2, fone2, descrifone2, fone3, descrifone3, fone4, enderecoentrega, numeroentrega, bairroentrega, cepentrega, codiufentrega, codicidadeentrega, enderecocobranca, numerocobranca, bairrocobranca, cepcobranca, codiufcobranca, codicidadecobranca, codiclipai, codiclassifcli, codiformapagto, codifunc, codifunc2, ativo, bloqueado) VALUES (8, 1, date('now', '-147 days'), '1988-06-21', 'F', '90000010804', '2000008', 'MARIA EXEMPLO', 'MARIA EXEMPLO', NULL, 'RUA', 'RUA EXEMPLO', '180', NULL, 'BAIRRO MODELO', NULL, '00000008', 6, 8, 2304400, NULL, 'cliente08@example.com', '11', '11900000208', 'CELULAR', '11', '11300000208', 'FIXO', NULL, NULL, '11910000208', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 7, 2, 4, 1, NULL, 'S', 'N');
INSERT INTO clientes (codigo, codiemp, dtcadastro, dtaniversario, pessoa, cnpj_cpf, cgf_rg, nome, razsoc, contato, tipoendereco, endereco, numero, complemento, bairro, codibairro, cep, codiuf, codicidade, codiibge, site, email, ddd1, fone1, descrifone1, ddd2, fone2, descrifone2, fone3, descrifone3, fone4, enderecoentrega, numeroentrega, bairroentrega, cepentrega, codiufentrega, codicidadeentrega, enderecocobranca, numerocobranca, bairrocobranca, cepcobranca, codiufcobranca, codicidadecobranca, codiclipai, codiclassifcli, codiformapagto, codifunc, codifunc2, ativo, bloqueado) VALUES (9, 1, date('now', '-118 days'), '2010-04-04', 'J', '99000109000196', '000100009', 'PADARIA EXEMPLO ÉPSILON', 'PADARIA EXEMPLO ÉPSILON LTDA', 'CONTATO EXEMPLO 9', 'RUA', 'RUA EXEMPLO', '190', 'SALA 9', 'CENTRO', NULL, '00000009', 7, 9, 5300108, 'www.example.com', 'cliente09@example.com', '11', '11900000209', 'COMERCIAL', '11', '11300000209', 'FIXO', NULL, NULL, '11910000209', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 3, 1, 2, 2, 'S', 'N');
INSERT INTO clientes (codigo, codiemp, dtcadastro, dtaniversario, pessoa, cnpj_cpf, cgf_rg, nome, razsoc, contato, tipoendereco, endereco, numero, complemento, bairro, codibairro, cep, codiuf, codicidade, codiibge, site, email, ddd1, fone1, descrifone1, ddd2, fone2, descrifone2, fone3, descrifone3, fone4, enderecoentrega, numeroentrega, bairroentrega, cepentrega, codiufentrega, codicidadeentrega, enderecocobranca, numerocobranca, bairrocobranca, cepcobranca, codiufcobranca, codicidadecobranca, codiclipai, codiclassifcli, codiformapagto, codifunc, codifunc2, ativo, bloqueado) VALUES (10, 1, date('now', '-89 days'), '1975-12-02', 'F', '90000011029', '2000010', 'JOÃO MODELO', 'JOÃO MODELO', NULL, 'RUA', 'RUA EXEMPLO', '200', NULL, 'BAIRRO MODELO', NULL, '00000010', 9, 10, 5208707, NULL, 'cliente10@example.com', '11', '11900000210', 'CELULAR', '11', '11300000210', 'FIXO', NULL, NULL, '11910000210', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, 2, 1, NULL, 'S', 'N');
INSERT INTO clientes (codigo, codiemp, dtcadastro, dtaniversario, pessoa, cnpj_cpf, cgf_rg, nome, razsoc, contato, tipoendereco, endereco, numero, complemento, bairro, codibairro, cep, codiuf, codicidade, codiibge, site, email, ddd1, fone1, descrifone1, ddd2, fone2, descrifone2, fone3, descrifone3, fone4, enderecoentrega, numeroentrega, bairroentrega, cepentrega, codiufentrega, codicidadeentrega, enderecocobranca, numerocobranca, bairrocobranca, cepcobranca, codiufcobranca, codicidadecobranca, codiclipai, codiclassifcli, codiformapagto, codifunc, codifunc2, ativo, bloqueado) VALUES (11, 1, date('now', '-60 days'), '2015-08-18', 'J', '99000111000165', '000100011', 'LOCADORA MODELO ZETA', 'LOCADORA MODELO ZETA LTDA', 'CONTATO EXEMPLO 11', 'RUA', 'RUA EXEMPLO', '210', 'SALA 11', 'CENTRO', NULL, '00000011', 26, 1, 3550308, 'www.example.com', 'cliente11@example.com', '11', '11900000211', 'COMERCIAL', '11', '11300000211', 'FIXO', NULL, NULL, '11910000211', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2, 3, 2, NULL, 'S', 'N');
INSERT INTO clientes (codigo, codiemp, dtcadastro, dtaniversario, pessoa, cnpj_cpf, cgf_rg, nome, razsoc, contato, tipoendereco, endereco, numero, complemento, bairro, codibairro, cep, codiuf, codicidade, codiibge, site, email, ddd1, fone1, descrifone1, ddd2, fone2, descrifone2, fone3, descrifone3, fone4, enderecoentrega, numeroentrega, bairroentrega, cepentrega, codiufentrega, codicidadeentrega, enderecocobranca, numerocobranca, bairrocobranca, cepcobranca, codiufcobranca, codicidadecobranca, codiclipai, codiclassifcli, codiformapagto, codifunc, codifunc2, ativo, bloqueado) VALUES (12, 1, date('now', '-31 days'), '1995-10-27', 'F', '90000011290', '2000012', 'JOSÉ AMOSTRA', 'JOSÉ AMOSTRA', NULL, 'RUA', 'RUA EXEMPLO', '220', NULL, 'BAIRRO MODELO', NULL, '00000012', 19, 2, 3304557, NULL, 'cliente12@example.com', '11', '11900000212', 'CELULAR', '11', '11300000212', 'FIXO', NULL, NULL, '11910000212', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 3, 4, 1, 2, 'N', 'N');

-- Client vehicles and their revisions.
INSERT INTO clientes_veiculos (codigo, codicli, codicarro, placa, ativo) VALUES (1, 2, 1, 'EXE1A01', 'S');
INSERT INTO clientes_veiculos (codigo, codicli, codicarro, placa, ativo) VALUES (2, 2, 4, 'EXE2B02', 'S');
INSERT INTO clientes_veiculos (codigo, codicli, codicarro, placa, ativo) VALUES (3, 3, 3, 'MOD3C03', 'S');
INSERT INTO clientes_veiculos (codigo, codicli, codicarro, placa, ativo) VALUES (4, 4, 2, 'MOD4D04', 'S');
INSERT INTO clientes_veiculos (codigo, codicli, codicarro, placa, ativo) VALUES (5, 6, 5, 'TST5E05', 'N');

INSERT INTO clientes_revisoes (codigo, codicli, codiveiculo, placa, km_revisao, total, data) VALUES (1, 2, 1, 'EXE1A01', 10000, 450.00, date('now', '-300 days'));
INSERT INTO clientes_revisoes (codigo, codicli, codiveiculo, placa, km_revisao, total, data) VALUES (2, 2, 1, 'EXE1A01', 20000, 620.50, date('now', '-120 days'));
INSERT INTO clientes_revisoes (codigo, codicli, codiveiculo, placa, km_revisao, total, data) VALUES (3, 2, 2, 'EXE2B02', 15000, 980.00, date('now', '-200 days'));
INSERT INTO clientes_revisoes (codigo, codicli, codiveiculo, placa, km_revisao, total, data) VALUES (4, 3, 3, 'MOD3C03', 40000, 1350.00, date('now', '-90 days'));
INSERT INTO clientes_revisoes (codigo, codicli, codiveiculo, placa, km_revisao, total, data) VALUES (5, 4, 4, 'MOD4D04', 5000, 310.00, date('now', '-45 days'));
INSERT INTO clientes_revisoes (codigo, codicli, codiveiculo, placa, km_revisao, total, data) VALUES (6, 6, 5, 'TST5E05', 60000, 1875.40, date('now', '-15 days'));

-- Suppliers.
INSERT INTO fornecedores (codigo, nome, cnpj, email, fone1) VALUES (1, 'FORNECEDOR EXEMPLO ALFA LTDA', '99000501000135', 'fornecedor01@example.com', '11920000001');
INSERT INTO fornecedores (codigo, nome, cnpj, email, fone1) VALUES (2, 'FORNECEDOR MODELO BETA LTDA', '99000502000180', 'fornecedor02@example.com', '11920000002');
INSERT INTO fornecedores (codigo, nome, cnpj, email, fone1) VALUES (3, 'DISTRIBUIDORA EXEMPLO GAMA LTDA', '99000503000124', 'fornecedor03@example.com', '11920000003');
INSERT INTO fornecedores (codigo, nome, cnpj, email, fone1) VALUES (4, 'AUTOPEÇAS MODELO DELTA LTDA', '99000504000179', 'fornecedor04@example.com', '11920000004');
INSERT INTO fornecedores (codigo, nome, cnpj, email, fone1) VALUES (5, 'LUBRIFICANTES EXEMPLO ÉPSILON LTDA', '99000505000113', 'fornecedor05@example.com', '11920000005');
INSERT INTO fornecedores (codigo, nome, cnpj, email, fone1) VALUES (6, 'ACESSÓRIOS MODELO ZETA LTDA', '99000506000168', 'fornecedor06@example.com', '11920000006');

-- Products.
INSERT INTO produtos (codigo, descricao, codigrupo, codimarca, valor_compra, valor_venda) VALUES (1, 'FILTRO DE ÓLEO', 1, 1, 18.50, 32.90);
INSERT INTO produtos (codigo, descricao, codigrupo, codimarca, valor_compra, valor_venda) VALUES (2, 'ÓLEO LUBRIFICANTE 5W30 1L', 2, 2, 27.00, 45.00);
INSERT INTO produtos (codigo, descricao, codigrupo, codimarca, valor_compra, valor_venda) VALUES (3, 'PASTILHA DE FREIO DIANTEIRA', 1, 3, 64.00, 119.90);
INSERT INTO produtos (codigo, descricao, codigrupo, codimarca, valor_compra, valor_venda) VALUES (4, 'VELA DE IGNIÇÃO', 1, 1, 12.40, 24.90);
INSERT INTO produtos (codigo, descricao, codigrupo, codimarca, valor_compra, valor_venda) VALUES (5, 'PALHETA DO LIMPADOR', 3, 4, 21.00, 39.90);
INSERT INTO produtos (codigo, descricao, codigrupo, codimarca, valor_compra, valor_venda) VALUES (6, 'LÂMPADA DO FAROL H4', 3, 2, 9.80, 19.90);
INSERT INTO produtos (codigo, descricao, codigrupo, codimarca, valor_compra, valor_venda) VALUES (7, 'BATERIA 60AH', 1, 3, 289.00, 459.00);
INSERT INTO produtos (codigo, descricao, codigrupo, codimarca, valor_compra, valor_venda) VALUES (8, 'FLUIDO DE FREIO DOT4 500ML', 2, 4, 15.20, 29.90);
INSERT INTO produtos (codigo, descricao, codigrupo, codimarca, valor_compra, valor_venda) VALUES (9, 'JOGO DE TAPETES DE BORRACHA', 3, 1, 45.00, 89.90);
INSERT INTO produtos (codigo, descricao, codigrupo, codimarca, valor_compra, valor_venda) VALUES (10, 'MÃO DE OBRA - HORA', 4, 2, 0.00, 120.00);

-- Purchases, two a month over the last twelve months, with their items
-- (codigo of the items is filled by the database).
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (1, 1, 1, date('now', '-5 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (2, 1, 2, date('now', '-20 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (3, 1, 3, date('now', '-35 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (4, 1, 4, date('now', '-50 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (5, 1, 5, date('now', '-65 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (6, 1, 6, date('now', '-80 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (7, 1, 1, date('now', '-95 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (8, 1, 2, date('now', '-110 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (9, 1, 3, date('now', '-125 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (10, 1, 4, date('now', '-140 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (11, 1, 5, date('now', '-155 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (12, 1, 6, date('now', '-170 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (13, 1, 1, date('now', '-185 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (14, 1, 2, date('now', '-200 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (15, 1, 3, date('now', '-215 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (16, 1, 4, date('now', '-230 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (17, 1, 5, date('now', '-245 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (18, 1, 6, date('now', '-260 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (19, 1, 1, date('now', '-275 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (20, 1, 2, date('now', '-290 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (21, 1, 3, date('now', '-305 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (22, 1, 4, date('now', '-320 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (23, 1, 5, date('now', '-335 days'));
INSERT INTO compras (codigo, codiemp, codiforn, dtcadastro) VALUES (24, 1, 6, date('now', '-350 days'));

INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 1, date('now', '-5 days'), 1, 1.0000, 18.5000, 18.5000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 1, date('now', '-5 days'), 5, 3.0000, 21.0000, 63.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 2, date('now', '-20 days'), 4, 3.0000, 12.4000, 37.2000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 2, date('now', '-20 days'), 8, 5.0000, 15.2000, 76.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 2, date('now', '-20 days'), 3, 7.0000, 64.0000, 448.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 3, date('now', '-35 days'), 7, 5.0000, 289.0000, 1445.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 3, date('now', '-35 days'), 2, 7.0000, 27.0000, 189.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 4, date('now', '-50 days'), 1, 7.0000, 18.5000, 129.5000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 4, date('now', '-50 days'), 5, 9.0000, 21.0000, 189.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 4, date('now', '-50 days'), 9, 1.0000, 45.0000, 45.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 5, date('now', '-65 days'), 4, 9.0000, 12.4000, 111.6000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 5, date('now', '-65 days'), 8, 1.0000, 15.2000, 15.2000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 6, date('now', '-80 days'), 7, 1.0000, 289.0000, 289.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 6, date('now', '-80 days'), 2, 3.0000, 27.0000, 81.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 6, date('now', '-80 days'), 6, 5.0000, 9.8000, 49.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 7, date('now', '-95 days'), 1, 3.0000, 18.5000, 55.5000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 7, date('now', '-95 days'), 5, 5.0000, 21.0000, 105.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 8, date('now', '-110 days'), 4, 5.0000, 12.4000, 62.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 8, date('now', '-110 days'), 8, 7.0000, 15.2000, 106.4000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 8, date('now', '-110 days'), 3, 9.0000, 64.0000, 576.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 9, date('now', '-125 days'), 7, 7.0000, 289.0000, 2023.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 9, date('now', '-125 days'), 2, 9.0000, 27.0000, 243.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 10, date('now', '-140 days'), 1, 9.0000, 18.5000, 166.5000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 10, date('now', '-140 days'), 5, 1.0000, 21.0000, 21.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 10, date('now', '-140 days'), 9, 3.0000, 45.0000, 135.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 11, date('now', '-155 days'), 4, 1.0000, 12.4000, 12.4000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 11, date('now', '-155 days'), 8, 3.0000, 15.2000, 45.6000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 12, date('now', '-170 days'), 7, 3.0000, 289.0000, 867.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 12, date('now', '-170 days'), 2, 5.0000, 27.0000, 135.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 12, date('now', '-170 days'), 6, 7.0000, 9.8000, 68.6000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 13, date('now', '-185 days'), 1, 5.0000, 18.5000, 92.5000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 13, date('now', '-185 days'), 5, 7.0000, 21.0000, 147.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 14, date('now', '-200 days'), 4, 7.0000, 12.4000, 86.8000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 14, date('now', '-200 days'), 8, 9.0000, 15.2000, 136.8000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 14, date('now', '-200 days'), 3, 1.0000, 64.0000, 64.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 15, date('now', '-215 days'), 7, 9.0000, 289.0000, 2601.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 15, date('now', '-215 days'), 2, 1.0000, 27.0000, 27.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 16, date('now', '-230 days'), 1, 1.0000, 18.5000, 18.5000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 16, date('now', '-230 days'), 5, 3.0000, 21.0000, 63.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 16, date('now', '-230 days'), 9, 5.0000, 45.0000, 225.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 17, date('now', '-245 days'), 4, 3.0000, 12.4000, 37.2000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 17, date('now', '-245 days'), 8, 5.0000, 15.2000, 76.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 18, date('now', '-260 days'), 7, 5.0000, 289.0000, 1445.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 18, date('now', '-260 days'), 2, 7.0000, 27.0000, 189.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 18, date('now', '-260 days'), 6, 9.0000, 9.8000, 88.2000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 19, date('now', '-275 days'), 1, 7.0000, 18.5000, 129.5000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 19, date('now', '-275 days'), 5, 9.0000, 21.0000, 189.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 20, date('now', '-290 days'), 4, 9.0000, 12.4000, 111.6000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 20, date('now', '-290 days'), 8, 1.0000, 15.2000, 15.2000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 20, date('now', '-290 days'), 3, 3.0000, 64.0000, 192.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 21, date('now', '-305 days'), 7, 1.0000, 289.0000, 289.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 21, date('now', '-305 days'), 2, 3.0000, 27.0000, 81.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 22, date('now', '-320 days'), 1, 3.0000, 18.5000, 55.5000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 22, date('now', '-320 days'), 5, 5.0000, 21.0000, 105.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 22, date('now', '-320 days'), 9, 7.0000, 45.0000, 315.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 23, date('now', '-335 days'), 4, 5.0000, 12.4000, 62.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 23, date('now', '-335 days'), 8, 7.0000, 15.2000, 106.4000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 24, date('now', '-350 days'), 7, 7.0000, 289.0000, 2023.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 24, date('now', '-350 days'), 2, 9.0000, 27.0000, 243.0000);
INSERT INTO compras_produtos (codiemp, codicompra, data, codiprod, qtde, valorunit, totalprod) VALUES (1, 24, date('now', '-350 days'), 6, 1.0000, 9.8000, 9.8000);

-- Receipts, one a month over the last twelve months.
INSERT INTO recibos (codigo, codiemp, data, recebi_de, endereco, valor, descricao, descricao2, descricao3, emitente, emitcnpjcpf, localedata, emitender) VALUES (1, 1, date('now', '-10 days'), 'COMÉRCIO EXEMPLO ALFA', 'RUA EXEMPLO, 110 - CENTRO', 350.00, 'SERVIÇOS DE MANUTENÇÃO', NULL, NULL, 'EMPRESA EXEMPLO LTDA', '99000000000159', 'Cidade Exemplo, ' || strftime('%d/%m/%Y', 'now', '-10 days'), 'RUA EXEMPLO, 100 - CENTRO');
INSERT INTO recibos (codigo, codiemp, data, recebi_de, endereco, valor, descricao, descricao2, descricao3, emitente, emitcnpjcpf, localedata, emitender) VALUES (2, 1, date('now', '-40 days'), 'FULANO DE TAL', 'RUA EXEMPLO, 120 - CENTRO', 487.50, 'SERVIÇOS DE MANUTENÇÃO', 'REVISÃO PERIÓDICA DO VEÍCULO', NULL, 'EMPRESA EXEMPLO LTDA', '99000000000159', 'Cidade Exemplo, ' || strftime('%d/%m/%Y', 'now', '-40 days'), 'RUA EXEMPLO, 100 - CENTRO');
INSERT INTO recibos (codigo, codiemp, data, recebi_de, endereco, valor, descricao, descricao2, descricao3, emitente, emitcnpjcpf, localedata, emitender) VALUES (3, 1, date('now', '-70 days'), 'OFICINA MODELO BETA', 'RUA EXEMPLO, 130 - CENTRO', 624.00, 'SERVIÇOS DE MANUTENÇÃO', NULL, NULL, 'EMPRESA EXEMPLO LTDA', '99000000000159', 'Cidade Exemplo, ' || strftime('%d/%m/%Y', 'now', '-70 days'), 'RUA EXEMPLO, 100 - CENTRO');
INSERT INTO recibos (codigo, codiemp, data, recebi_de, endereco, valor, descricao, descricao2, descricao3, emitente, emitcnpjcpf, localedata, emitender) VALUES (4, 1, date('now', '-100 days'), 'BELTRANO DA SILVA EXEMPLO', 'RUA EXEMPLO, 140 - CENTRO', 761.50, 'SERVIÇOS DE MANUTENÇÃO', 'REVISÃO PERIÓDICA DO VEÍCULO', NULL, 'EMPRESA EXEMPLO LTDA', '99000000000159', 'Cidade Exemplo, ' || strftime('%d/%m/%Y', 'now', '-100 days'), 'RUA EXEMPLO, 100 - CENTRO');
INSERT INTO recibos (codigo, codiemp, data, recebi_de, endereco, valor, descricao, descricao2, descricao3, emitente, emitcnpjcpf, localedata, emitender) VALUES (5, 1, date('now', '-130 days'), 'TRANSPORTES EXEMPLO GAMA', 'RUA EXEMPLO, 150 - CENTRO', 898.00, 'SERVIÇOS DE MANUTENÇÃO', NULL, NULL, 'EMPRESA EXEMPLO LTDA', '99000000000159', 'Cidade Exemplo, ' || strftime('%d/%m/%Y', 'now', '-130 days'), 'RUA EXEMPLO, 100 - CENTRO');
INSERT INTO recibos (codigo, codiemp, data, recebi_de, endereco, valor, descricao, descricao2, descricao3, emitente, emitcnpjcpf, localedata, emitender) VALUES (6, 1, date('now', '-160 days'), 'SICRANO SOUZA MODELO', 'RUA EXEMPLO, 160 - CENTRO', 1035.50, 'SERVIÇOS DE MANUTENÇÃO', 'REVISÃO PERIÓDICA DO VEÍCULO', NULL, 'EMPRESA EXEMPLO LTDA', '99000000000159', 'Cidade Exemplo, ' || strftime('%d/%m/%Y', 'now', '-160 days'), 'RUA EXEMPLO, 100 - CENTRO');
INSERT INTO recibos (codigo, codiemp, data, recebi_de, endereco, valor, descricao, descricao2, descricao3, emitente, emitcnpjcpf, localedata, emitender) VALUES (7, 1, date('now', '-190 days'), 'DISTRIBUIDORA MODELO DELTA', 'RUA EXEMPLO, 170 - CENTRO', 1172.00, 'SERVIÇOS DE MANUTENÇÃO', NULL, NULL, 'EMPRESA EXEMPLO LTDA', '99000000000159', 'Cidade Exemplo, ' || strftime('%d/%m/%Y', 'now', '-190 days'), 'RUA EXEMPLO, 100 - CENTRO');
INSERT INTO recibos (codigo, codiemp, data, recebi_de, endereco, valor, descricao, descricao2, descricao3, emitente, emitcnpjcpf, localedata, emitender) VALUES (8, 1, date('now', '-220 days'), 'MARIA EXEMPLO', 'RUA EXEMPLO, 180 - CENTRO', 409.50, 'SERVIÇOS DE MANUTENÇÃO', 'REVISÃO PERIÓDICA DO VEÍCULO', NULL, 'EMPRESA EXEMPLO LTDA', '99000000000159', 'Cidade Exemplo, ' || strftime('%d/%m/%Y', 'now', '-220 days'), 'RUA EXEMPLO, 100 - CENTRO');
INSERT INTO recibos (codigo, codiemp, data, recebi_de, endereco, valor, descricao, descricao2, descricao3, emitente, emitcnpjcpf, localedata, emitender) VALUES (9, 1, date('now', '-250 days'), 'PADARIA EXEMPLO ÉPSILON', 'RUA EXEMPLO, 190 - CENTRO', 546.00, 'SERVIÇOS DE MANUTENÇÃO', NULL, NULL, 'EMPRESA EXEMPLO LTDA', '99000000000159', 'Cidade Exemplo, ' || strftime('%d/%m/%Y', 'now', '-250 days'), 'RUA EXEMPLO, 100 - CENTRO');
INSERT INTO recibos (codigo, codiemp, data, recebi_de, endereco, valor, descricao, descricao2, descricao3, emitente, emitcnpjcpf, localedata, emitender) VALUES (10, 1, date('now', '-280 days'), 'JOÃO MODELO', 'RUA EXEMPLO, 200 - CENTRO', 683.50, 'SERVIÇOS DE MANUTENÇÃO', 'REVISÃO PERIÓDICA DO VEÍCULO', NULL, 'EMPRESA EXEMPLO LTDA', '99000000000159', 'Cidade Exemplo, ' || strftime('%d/%m/%Y', 'now', '-280 days'), 'RUA EXEMPLO, 100 - CENTRO');
INSERT INTO recibos (codigo, codiemp, data, recebi_de, endereco, valor, descricao, descricao2, descricao3, emitente, emitcnpjcpf, localedata, emitender) VALUES (11, 1, date('now', '-310 days'), 'LOCADORA MODELO ZETA', 'RUA EXEMPLO, 210 - CENTRO', 820.00, 'SERVIÇOS DE MANUTENÇÃO', NULL, NULL, 'EMPRESA EXEMPLO LTDA', '99000000000159', 'Cidade Exemplo, ' || strftime('%d/%m/%Y', 'now', '-310 days'), 'RUA EXEMPLO, 100 - CENTRO');
INSERT INTO recibos (codigo, codiemp, data, recebi_de, endereco, valor, descricao, descricao2, descricao3, emitente, emitcnpjcpf, localedata, emitender) VALUES (12, 1, date('now', '-340 days'), 'JOSÉ AMOSTRA', 'RUA EXEMPLO, 220 - CENTRO', 957.50, 'SERVIÇOS DE MANUTENÇÃO', 'REVISÃO PERIÓDICA DO VEÍCULO', NULL, 'EMPRESA EXEMPLO LTDA', '99000000000159', 'Cidade Exemplo, ' || strftime('%d/%m/%Y', 'now', '-340 days'), 'RUA EXEMPLO, 100 - CENTRO');

-- Cash movements: openings of cash boxes 1 and 2 over the last twelve months
-- (some with a negative opening balance).
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (1, 1, date('now', '-2 days'), 1, 1500.00);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (2, 1, date('now', '-17 days'), 2, 1237.25);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (3, 1, date('now', '-32 days'), 1, 974.50);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (4, 1, date('now', '-47 days'), 2, 711.75);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (5, 1, date('now', '-62 days'), 1, 448.00);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (6, 1, date('now', '-77 days'), 2, 185.25);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (7, 1, date('now', '-92 days'), 1, -77.50);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (8, 1, date('now', '-107 days'), 2, -340.25);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (9, 1, date('now', '-122 days'), 1, 1496.00);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (10, 1, date('now', '-137 days'), 2, 1233.25);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (11, 1, date('now', '-152 days'), 1, 970.50);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (12, 1, date('now', '-167 days'), 2, 707.75);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (13, 1, date('now', '-182 days'), 1, 444.00);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (14, 1, date('now', '-197 days'), 2, 181.25);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (15, 1, date('now', '-212 days'), 1, -81.50);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (16, 1, date('now', '-227 days'), 2, -344.25);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (17, 1, date('now', '-242 days'), 1, 1492.00);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (18, 1, date('now', '-257 days'), 2, 1229.25);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (19, 1, date('now', '-272 days'), 1, 966.50);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (20, 1, date('now', '-287 days'), 2, 703.75);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (21, 1, date('now', '-302 days'), 1, 440.00);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (22, 1, date('now', '-317 days'), 2, 177.25);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (23, 1, date('now', '-332 days'), 1, -85.50);
INSERT INTO movcaixa (codigo, codiemp, data, caixa_id, saldo_ini) VALUES (24, 1, date('now', '-347 days'), 2, -348.25);

-- Holidays of the current year: the fixed national holidays and two made-up
-- local ones.
INSERT INTO feriados (codigo, data, descricao, facultativo, municipal, estadual, federal, tipo) VALUES (1, strftime('%Y', 'now') || '-01-01', 'CONFRATERNIZAÇÃO UNIVERSAL', 'N', 'N', 'N', 'S', 'F');
INSERT INTO feriados (codigo, data, descricao, facultativo, municipal, estadual, federal, tipo) VALUES (2, strftime('%Y', 'now') || '-04-21', 'TIRADENTES', 'N', 'N', 'N', 'S', 'F');
INSERT INTO feriados (codigo, data, descricao, facultativo, municipal, estadual, federal, tipo) VALUES (3, strftime('%Y', 'now') || '-05-01', 'DIA DO TRABALHO', 'N', 'N', 'N', 'S', 'F');
INSERT INTO feriados (codigo, data, descricao, facultativo, municipal, estadual, federal, tipo) VALUES (4, strftime('%Y', 'now') || '-09-07', 'INDEPENDÊNCIA DO BRASIL', 'N', 'N', 'N', 'S', 'F');
INSERT INTO feriados (codigo, data, descricao, facultativo, municipal, estadual, federal, tipo) VALUES (5, strftime('%Y', 'now') || '-10-12', 'NOSSA SENHORA APARECIDA', 'N', 'N', 'N', 'S', 'F');
INSERT INTO feriados (codigo, data, descricao, facultativo, municipal, estadual, federal, tipo) VALUES (6, strftime('%Y', 'now') || '-10-28', 'DIA DO SERVIDOR PÚBLICO', 'S', 'N', 'N', 'S', 'F');
INSERT INTO feriados (codigo, data, descricao, facultativo, municipal, estadual, federal, tipo) VALUES (7, strftime('%Y', 'now') || '-11-02', 'FINADOS', 'N', 'N', 'N', 'S', 'F');
INSERT INTO feriados (codigo, data, descricao, facultativo, municipal, estadual, federal, tipo) VALUES (8, strftime('%Y', 'now') || '-11-15', 'PROCLAMAÇÃO DA REPÚBLICA', 'N', 'N', 'N', 'S', 'F');
INSERT INTO feriados (codigo, data, descricao, facultativo, municipal, estadual, federal, tipo) VALUES (9, strftime('%Y', 'now') || '-11-20', 'DIA NACIONAL DE ZUMBI E DA CONSCIÊNCIA NEGRA', 'N', 'N', 'N', 'S', 'F');
INSERT INTO feriados (codigo, data, descricao, facultativo, municipal, estadual, federal, tipo) VALUES (10, strftime('%Y', 'now') || '-12-25', 'NATAL', 'N', 'N', 'N', 'S', 'F');
INSERT INTO feriados (codigo, data, descricao, facultativo, municipal, estadual, federal, tipo) VALUES (11, strftime('%Y', 'now') || '-06-10', 'DATA ESTADUAL EXEMPLO', 'N', 'N', 'S', 'N', 'E');
INSERT INTO feriados (codigo, data, descricao, facultativo, municipal, estadual, federal, tipo) VALUES (12, strftime('%Y', 'now') || '-08-15', 'ANIVERSÁRIO DA CIDADE EXEMPLO', 'N', 'S', 'N', 'N', 'M');

-- Example tables.
INSERT INTO t040001 (codigo, descricao) VALUES ('000001', 'ITEM ALFANUMÉRICO A');
INSERT INTO t040001 (codigo, descricao) VALUES ('000002', 'ITEM ALFANUMÉRICO B');
INSERT INTO t040001 (codigo, descricao) VALUES ('000003', 'ITEM ALFANUMÉRICO C');
INSERT INTO t040001 (codigo, descricao) VALUES ('000004', 'ITEM ALFANUMÉRICO D');
INSERT INTO t040001 (codigo, descricao) VALUES ('000005', 'ITEM ALFANUMÉRICO E');

INSERT INTO tb_compoundpk (id, itemdate, description) VALUES (1, date('now', '-60 days'), 'ITEM COMPOSTO 1 - PRIMEIRA DATA');
INSERT INTO tb_compoundpk (id, itemdate, description) VALUES (1, date('now', '-30 days'), 'ITEM COMPOSTO 1 - SEGUNDA DATA');
INSERT INTO tb_compoundpk (id, itemdate, description) VALUES (2, date('now', '-20 days'), 'ITEM COMPOSTO 2');
INSERT INTO tb_compoundpk (id, itemdate, description) VALUES (3, date('now', '-10 days'), 'ITEM COMPOSTO 3');

-- Dashboard chart data: one row per month (the CRM dashboard shows them three
-- at a time, one quarter per chart), value1 products, value2 services.
INSERT INTO tb_graphs (codigo, serie, value1, value2) VALUES (1, 'JAN', 1547.0000, 611.0000);
INSERT INTO tb_graphs (codigo, serie, value1, value2) VALUES (2, 'FEV', 1894.0000, 822.0000);
INSERT INTO tb_graphs (codigo, serie, value1, value2) VALUES (3, 'MAR', 1341.0000, 533.0000);
INSERT INTO tb_graphs (codigo, serie, value1, value2) VALUES (4, 'ABR', 1688.0000, 744.0000);
INSERT INTO tb_graphs (codigo, serie, value1, value2) VALUES (5, 'MAI', 2035.0000, 455.0000);
INSERT INTO tb_graphs (codigo, serie, value1, value2) VALUES (6, 'JUN', 1482.0000, 666.0000);
INSERT INTO tb_graphs (codigo, serie, value1, value2) VALUES (7, 'JUL', 1829.0000, 877.0000);
INSERT INTO tb_graphs (codigo, serie, value1, value2) VALUES (8, 'AGO', 1276.0000, 588.0000);
INSERT INTO tb_graphs (codigo, serie, value1, value2) VALUES (9, 'SET', 1623.0000, 799.0000);
INSERT INTO tb_graphs (codigo, serie, value1, value2) VALUES (10, 'OUT', 1970.0000, 510.0000);
INSERT INTO tb_graphs (codigo, serie, value1, value2) VALUES (11, 'NOV', 1417.0000, 721.0000);
INSERT INTO tb_graphs (codigo, serie, value1, value2) VALUES (12, 'DEZ', 1764.0000, 432.0000);
