// The session message table: which texts a session gets for each language
// code, the texts of the shipped files against the table of Portuguese
// (Brazil) and English texts, the composed texts and the file format (an
// absent field is not an empty text).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/MainModule.h"
#include "core/MessageTable.h"

namespace core {
namespace {

namespace fs = std::filesystem;

// The message files found under OV_FILES_DIR, a value set by the build; every test but the
// file-format ones reads from here.
const fs::path kShipped = fs::path(OV_FILES_DIR) / "translate" / "messages";
// Marker written into every field first; a field still holding it after a translation was left
// alone by that language's block.
constexpr const char* kBefore = "(before)";

// Settings with only the folder set; supportName and the other members keep their defaults.
MessageSettings shipped() {
  MessageSettings s;
  s.folder = kShipped;
  return s;
}

// A session whose every text field holds kBefore, so that a field a block
// leaves alone shows.
void fillBefore(Tmm& m) {
  // The two extra fields are filled as well so the language-code test can show that no block ever
  // writes them.
  for (const std::string& name : messageFieldNames()) *messageField(m, name) = kBefore;
  m.MNU_STATE = kBefore;
  m.MSG_USER_MASTER_PERMISSION = kBefore;
}

// Returns a fresh session prefilled with kBefore, with CONFIG_LANGUAGE set to the code, after
// exactly one call of ov_ConfigTranslateMessages.
std::unique_ptr<Tmm> translated(std::string_view code,
                                const MessageSettings& settings = shipped()) {
  auto m = std::make_unique<Tmm>(nullptr);
  fillBefore(*m);
  m->CONFIG_LANGUAGE = std::string(code);
  ov_ConfigTranslateMessages(*m, settings);
  return m;
}

// Counts matches by resuming one character after each, so overlapping matches count: "aaa" holds
// "aa" twice. For "%s" and "{LAST_ERROR}" no overlap can happen.
size_t count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One row per message field: its name in the form messageField takes, and its texts for pt_BR and
// for the English codes.
struct TableRow {
  const char* field;
  const char* brazil;   // ltpt_BR
  const char* english;  // lten_US and lten_GB; null: no text
};
// Every text of the two blocks, as a session gets it with no last error.
const TableRow kTable[] = {
    {"VALUE_YES", "S", "Y"},
    {"VALUE_NO", "N", "N"},
    {"LAB_STATE_I", " [cadastro]", " [insert]"},
    {"LAB_STATE_E", " [edição]", " [edit]"},
    {"LAB_STATE_B", " [pesquisa]", " [search]"},
    {"MSG_CONTACT_SUPPORT", "Entre em contato com a Vantorelle Sistemas",
     "Please contact Vantorelle Sistemas"},
    {"MSG_UPLOAD_FAIL", "Falha no upload do arquivo", "File upload failed"},
    {"MSG_CONFIRM_DELETE", "Confirma exclusão do Registro?",
     "Confirm Deletion of Current Record ?"},
    {"MSG_CONFIRM_DELETE_ALL", "Confirma Exclusão de Todos os Registros ?",
     "Do you confirm deletion of all records?"},
    {"MSG_CONTINUE_REGISTERING", "Deseja fazer um novo cadastro ?",
     "Do you want to make a new registration?"},
    {"MSG_SUCCESS_POST", "Registro Gravado com sucesso!", "Record successfully saved!"},
    {"MSG_SUCCESS_DELETE", "Registro Deletado com sucesso!", "Record successfully deleted! "},
    {"MSG_USER_DO_NOT_HAVE_ACCESS", "Você não tem acesso ", "You do not have access"},
    {"MSG_USER_SUPERIOR_PERMISSION", "Permissão Superior", "Superior Permission"},
    {"MSG_USER_RELEASE_PASSWORD", "Senha para Liberação", "Password for Release"},
    {"MSG_NEW_USER_REGISTERED", "Novo Usuário Cadastrado !", "New User Registered !"},
    {"MSG_RESOURCE_IN_DEVELOPMENT", "Recurso em Desenvolvimento.", "Resource in Development."},
    {"MSG_PASSWORD_RESET", "RESETAR SENHA", "PASSWORD RESET"},
    {"MSG_PASSWORD_TEMP", "Sua senha provisória:", "Your temporary password:"},
    {"MSG_PASSWORD_TEMP_SENT", "Sua senha provisória foi enviada para o email informado.",
     "Your provisional password has been sent to the email provided."},
    {"MSG_REGISTER_NEW", "NOVO CADASTRO", "NEW REGISTER"},
    {"MSG_CONFIRMATION_CODE", "Um código foi enviado para seu email", nullptr},
    {"MSG_EMAIL_DO_NOT_REPLY", "Não responda esse email.", "Do not reply to that email."},
    {"MSG_LOGIN_WAIT", "Muitas tentativas erradas. Tente de novo em %s segundos.",
     "Too many wrong tries. Try again in %s seconds."},
    {"MSG_ACCOUNT_FULL",
     "Esta conta já tem todas as sessões abertas que pode ter, todas em uso. Saia de uma delas "
     "ou feche-a e tente de novo.",
     "This account already has as many open sessions as it may, all in use. Log out of one of "
     "them or close it, then try again."},
    {"MSG_SESSION_ENDED_OTHER_LOGIN",
     "Esta sessão terminou porque a mesma conta entrou de novo em outro lugar.",
     "This session has ended because the same account logged in again elsewhere."},
    {"MSG_CODE_REQUEST_WAIT", "Muitos pedidos de código. Tente de novo em %s minutos.",
     "Too many code requests. Try again in %s minutes."},
    {"MSG_PASSWORD_BLANK_EDGES",
     "A senha não pode começar nem terminar com espaço. Nada foi gravado.",
     "The password cannot begin or end with a blank. Nothing was saved."},
    {"MSG_NUMBER_NOT_READ", "%s: “%s” não é um número. Digite-o como %s. Nada foi gravado.",
     "%s: “%s” is not a number. Type it as %s. Nothing was saved."},
    {"MSG_NUMBER_TOO_LARGE", "%s: “%s” é grande demais para este campo. Nada foi gravado.",
     "%s: “%s” is too large for this field. Nothing was saved."},
    {"MSG_VALUE_NOT_READ", "%s: “%s” não pôde ser lido. Nada foi gravado.",
     "%s: “%s” could not be read. Nothing was saved."},
    {"ARRAY_BASICS_FLD_ID_NAME", "CODIGO", "CODIGO"},
    {"ARRAY_BASICS_FLD_DESCRIPTION_NAME", "DESCRICAO", "DESCRICAO"},
    {"ARRAY_BASICS_FLD_ID_ALIAS", "CÓDIGO", "CODE"},
    {"ARRAY_BASICS_FLD_DESCRIPTION_ALIAS", "DESCRIÇÃO", "DESCRIPTION"},
    {"ARRAY_BASICS_FLD_ID_LABEL", "CÓDIGO", "CODE"},
    {"ARRAY_BASICS_FLD_DESCRIPTION_LABEL", "DESCRIÇÃO", "DESCRIPTION"},
    {"MSG_FIELD_NAME_CODE", "Código", "ID"},
    {"MSG_FIELD_NAME_DESCRIPTION", "Descrição", "Description"},
    {"MSG_RECORDS", "reg(s)", "rec(s)"},
    {"MSG_RECORD_NOT_FOUND", "Registro não encontrado!", "Record not found!"},
    {"MSG_SEARCH_CONDICIONAL_AND", "Pesq. Condição: E", "Search Condition: AND"},
    {"MSG_SEARCH_CONDICIONAL_OR", "Pesq. Condição: OU", "Search Condition: OR"},
    {"MNU_BASICS", "BÁSICOS", "BASICS"},
    {"MNU_MOVEMENT", "MOVIMENTO", "MOVIMENT"},
    {"MNU_REPORT", "RELATÓRIOS", "REPORTS"},
    {"MNU_TOOLS", "FERRAMENTAS", "TOOLS"},
    {"MNU_TOOLS_USERS", "Usuários", "Users"},
    {"MNU_TOOLS_SETTINGS", "CONFIGURAÇÕES", "SETTINGS"},
    {"MNU_TOOLS_VERSIONS", "VERSÕES", "VERSIONS"},
    {"MNU_TOOLS_UPDATE", "Log de Atualizações", "Update Log"},
    {"MNU_OTHERS", "OUTROS", "OTHERS"},
    {"MNU_OTHERS_TRAINNING", "Treinamentos", "Trainings"},
    {"MNU_OTHERS_SUPPORT", "SUPORTE", "SUPPORT"},
    {"MNU_OTHERS_VIDEOS", "VIDEOS", "VIDEOS"},
    {"MNU_OTHERS_GENERAL_INFO", "INFORMAÇÕES GERAIS", "GENERAL INFO"},
    {"MNU_OTHERS_OPEN_TICKET", "Abrir Chamado", "Open Ticket"},
    {"MSG_INFO", "Aviso", "Info"},
    {"MSG_WARNING", "Atenção", "Alert"},
    {"MSG_DANGER", "Cuidado", "Caution"},
    {"MSG_SUCCESS", "Sucesso", "Success"},
    {"MSG_ERROR", "Erro", "Error"},
    {"MSG_YES", "Sim", "Yes"},
    {"MSG_NO", "Não", "No"},
    {"MSG_RESTART", "Reiniciar", "Restart"},
    {"MSG_OPEN_TICKET", "Suporte", "Support"},
    {"MSG_CANCEL", "Cancelar", "Cancel"},
    {"MSG_CONTINUE", "Continuar", "Continue"},
    {"MSG_OK", "Ok", "Ok"},
    {"MSG_CONFIRM", "Confirmação", "Confirm"},
    {"MSG_INVALID", "Inválido(a)", "Invalid"},
    {"MSG_DATETYPE", "Data", "Date"},
    {"MSG_WELCOME", "Bem Vindo ", "Welcome "},
    {"MSG_DELETE", "Exclusão", "Delete"},
    {"MSG_USER", "Usuário", "User"},
    {"MSG_DATE_INTERVALS_TODAY", "Hoje", "Today"},
    {"MSG_DATE_INTERVALS_YESTERDAY", "Ontem", "Yesterday"},
    {"MSG_DATE_INTERVALS_BEFORE_YESTERDAY", "Antes de Ontem", "Before Yesterday"},
    {"MSG_DATE_INTERVALS_TOMORROW", "Amanhã", "Tomorrow"},
    {"MSG_DATE_INTERVALS_AFTER_TOMORROW", "Depois de Amanhã", "After Tomorrow"},
    {"MSG_DATE_INTERVALS_THIS_WEEK", "Essa Semana", "This Week"},
    {"MSG_DATE_INTERVALS_LAST_WEEK", "Semana Passada", "Last week"},
    {"MSG_DATE_INTERVALS_NEXT_WEEK", "Próxima Semana", "Next Week"},
    {"MSG_DATE_INTERVALS_THIS_FORTNIGHT", "Essa Quinzena", "This Fortnight"},
    {"MSG_DATE_INTERVALS_LAST_FORTNIGHT", "Quinzena Passada", "Fortnight Past"},
    {"MSG_DATE_INTERVALS_NEXT_FORTNIGHT", "Próxima Quinzena", "Next Fortnight"},
    {"MSG_DATE_INTERVALS_THIS_MONTH", "Esse Mês", "This Month"},
    {"MSG_DATE_INTERVALS_LAST_MONTH", "Mês Passado", "Last Month"},
    {"MSG_DATE_INTERVALS_NEXT_MONTH", "Próximo Mês", "Next Month"},
    {"MSG_DATE_INTERVALS_THIS_BIMESTER", "Nesse Bimestre", "In this Bimester"},
    {"MSG_DATE_INTERVALS_THIS_QUARTER", "Nesse Trimestre", "This Quarter"},
    {"MSG_DATE_INTERVALS_THIS_SEMESTER", "Nesse Semestre", "In this Semester"},
    {"MSG_DATE_INTERVALS_THIS_YEAR", "Nesse Ano", "This Year"},
    {"MSG_DATE_INTERVALS_LAST_YEAR", "Ano Passado", "Last year"},
    {"MSG_DATE_INTERVALS_ALL", "Processar Tudo", "Process All"},
    {"MSG_DATE_INTERVALS_ALL_UNTIL_TODAY", "Processar Tudo: Até Hoje", "Process All: Until Today"},
    {"MSG_VALIDATE_INVALID_EXISTS", "Registro já existe.", "Record already exists."},
    {"MSG_VALIDATE_INVALID_VALUE", "Conteúdo informado é inválido.", "Content entered is invalid."},
    {"MSG_VALIDATE_BLANK_FIELD", "Campo %s não pode estar vazio", "Field %s cannot be empty"},
    {"MSG_VALIDATE_OR_BLANK_CONTENT", "ou em branco", "or blank"},
    {"MSG_VALIDATE_PASSWORD",
     "A senha precisa ter no mínimo 8 caracteres contendo letras minúsculas, maiúsculas, números e "
     "caracteres especiais",
     "The password must be at least 8 characters long, containing lowercase, uppercase, numbers "
     "and special characters"},
    {"MSG_VALIDATE_LENGTH_MIN", "Informar no mínimo %s caracteres( você informou apenas %s )",
     "Enter at least %s characters ( you only entered %s )"},
    {"MSG_VALIDATE_LENGTH_MAX", "Informar no máximo %s caracteres( você informou %s )",
     "Enter a maximum of %s characters ( you have entered %s )"},
    {"MSG_SELECT_VALID_RECORD", "Selecione um registro válido.", "Select a valid record."},
    {"MSG_COMPANY_SELECT", "Selecione uma empresa!", "Select a company!"},
    {"MSG_COMPANY_USER_OTHER", "Usuário não tem acesso a empresa selecionada!",
     "User does not have access to selected company!"},
    {"MSG_BUGERROR_REGISTER_REQUEST", "Falha na solicitação de cadastro!",
     "Registration request failed!"},
    {"MSG_INVALID_LOGIN", "Usuário / Senha inválido(a)", "Invalid user / password"},
    {"MSG_INVALID_USER", "Usuário inválido / Não Cadastrado", "Invalid user / Not registered"},
    {"MSG_INVALID_EMAIL", "Email inválido / Não Cadastrado", "Invalid email / Not registered"},
    {"MSG_INVALID_PASSWORD", "Senha inválida", "Invalid password"},
    {"MSG_TABLE_DO_NOT_EXIST", "Tabela \"%s\" não existe <br>ou não tem Primary Key ( integer ) !",
     "Table \"%s\" does not exist or does not have a Primary Key (integer)!"},
    {"MSG_BUGERROR_REGISTER_CAN_NOT_DELETE",
     "Exclusão de Registro( %s )\r\nExiste movimentação com esse registro( cód.%s ) \r\nna tabela: "
     "\r\n\r\nA exclusão não é permitida.",
     "Registration Deletion( %s )\r\nThere is movement with this record( cód.%s ) \r\nin table: "
     "\r\n\r\nExclusion is not allowed."},
    {"MSG_BUGERROR_REGISTER_IN_USE", "Registro em edição. Salve ou cancele a operação.",
     "Editing record. Save or cancel the operation. "},
    {"MSG_BUGERROR_COM_SERVER_FAIL", "Falha na comunicação com Servidor de Banco de Dados",
     "Failed to communicate with Database Server"},
    {"MSG_BUGERROR_MENU_DO_NOT_EXIST",
     "<strong>DICA</strong><br><hr>Talvez a opção ainda não esteja implementada.<br><br>",
     "<strong>TIP</strong><br><hr>Perhaps the option is not yet implemented.<br><br>"},
    {"MSG_BUGERROR_MAX_TAB_OPENED",
     "Max. de Abas( %s ) abertas. Feche alguma(s) para abrir outra(s)!",
     "Max. of open Tabs( %s ). Close one or more to open another(s)!"},
    {"MSG_BUGERROR_POST", "Falha ao salvar o registro.", "Failed to save the record."},
    {"MSG_BUGERROR_INVALID_CONTENT", "Informe o conteúdo correto!",
     "Enter the correct content of the field!"},
    {"MSG_BUGERROR_PK_SEQUENCE", "Falha ao gerar o sequencial.", "Failed to generate sequential"},
    {"MSG_BUGERROR_OPEN_QUERY", "Falha ao abrir query", "Failed to open query"},
    {"MSG_BUGERROR_CLOSE_QUERY", "Falha ao fechar query", "Failed to close query"},
    {"MSG_BUGERROR_DEFAULT_SQL_STATMENT",
     "Não foi definida a instrução sql para <strong>%s</strong> no on create do form herdado.",
     "The sql statement for <strong> %s </strong> has not been defined in the on create of the "
     "inherited form."},
    {"MSG_BUGERROR_CONTENT_MUST_BE_NUMERIC", "Conteúdo da pesquisa deve ser númerico(a).",
     "Search content must be numeric"},
    {"MSG_BUGERROR_INVALID_SEARCH_OPERATOR", "OPERADOR não permitido para esse tipo de campo.",
     "OPERATOR not allowed for this type of field."},
    {"MSG_BUGERROR_INCOMPATIBLE_SGBD", "Função de retorno \"%s\" incompatível com seu SGBD!",
     "Return function \"%s\" is incompatible with your DBMS!"},
    {"MSG_BUGERROR_FOREIGN_KEY_DELETE", "Exclusão de chave estrangeira.",
     "Deletion of foreign key."},
    {"MSG_ACCESS_TO", "a ", "to "},
    {"MSG_ACCESS_INSERT_TO", "a CADASTRO de ", "to INSERT "},
    {"MSG_ACCESS_EDIT_TO", "a ALTERAÇÃO de ", "to EDIT "},
    {"MSG_ACCESS_DELETE_TO", "a EXCLUSÃO de ", "to DELETE "},
    {"MSG_ACCESS_SEARCH_TO", "a PESQUISA de ", "to SEARCH "},
    {"MSG_ACCESS_MOVE_TO", "a MOVIMENTAR ", "to MOVE "},
    {"ARRAY_MONTH_NAMES[1]", "Janeiro", "January"},
    {"ARRAY_MONTH_NAMES[2]", "Fevereiro", "February"},
    {"ARRAY_MONTH_NAMES[3]", "Março", "March"},
    {"ARRAY_MONTH_NAMES[4]", "Abril", "April"},
    {"ARRAY_MONTH_NAMES[5]", "Maio", "May"},
    {"ARRAY_MONTH_NAMES[6]", "Junho", "June"},
    {"ARRAY_MONTH_NAMES[7]", "Julho", "July"},
    {"ARRAY_MONTH_NAMES[8]", "Agosto", "August"},
    {"ARRAY_MONTH_NAMES[9]", "Setembro", "September"},
    {"ARRAY_MONTH_NAMES[10]", "Outubro", "October"},
    {"ARRAY_MONTH_NAMES[11]", "Novembro", "November"},
    {"ARRAY_MONTH_NAMES[12]", "Dezembro", "December"},
    {"ARRAY_WEEKEND_NAMES[1]", "Domingo", "Sunday"},
    {"ARRAY_WEEKEND_NAMES[2]", "Segunda-feira", "Monday"},
    {"ARRAY_WEEKEND_NAMES[3]", "Terça-feira", "Tuesday"},
    {"ARRAY_WEEKEND_NAMES[4]", "Quarta-feira", "Wednesday"},
    {"ARRAY_WEEKEND_NAMES[5]", "Quinta-feira", "Thursday"},
    {"ARRAY_WEEKEND_NAMES[6]", "Sexta-feira", "Friday"},
    {"ARRAY_WEEKEND_NAMES[7]", "Sábado", "Saturday"},
};

// The size check ties the table to messageFieldNames, so a new field needs a row here. For each
// code every field must hold the table's text; a null English entry means the English block leaves
// that field at kBefore.
TEST(SessionMessages, PortugueseAndEnglishTextsAreTheTable) {
  ASSERT_EQ(std::size(kTable), messageFieldNames().size());
  for (const char* code : {"pt_BR", "en_US", "en_GB"}) {
    // Of the three codes only the English ones start with 'e'.
    const bool english = code[0] == 'e';
    auto m = translated(code);
    for (const TableRow& row : kTable) {
      const std::string* field = messageField(*m, row.field);
      ASSERT_NE(field, nullptr) << row.field;
      const char* expected = english ? row.english : row.brazil;
      EXPECT_EQ(*field, expected ? expected : kBefore) << code << " " << row.field;
    }
  }
}

// Shows how a code becomes varLT_Lang: exact codes and the two-letter forms "pt", "en" and "es"
// are found, while a hyphen, another case or an unknown code gives ltUNDEF. pt_PT gets its own
// index but no block, so all nine checked texts stay kBefore.
TEST(SessionMessages, LanguageCodesAndTheTextsTheyGet) {
  struct Case {
    const char* code;
    TOVLanguagesType index;
    // Yes, no, the three state labels, the yes and no captions, welcome, the
    // tools-users caption; kBefore where the block writes nothing.
    std::vector<std::string> texts;
  };
  // The nine checked texts as the English block gives them.
  const std::vector<std::string> english = {"Y",   "N",  " [insert]", " [edit]", " [search]",
                                            "Yes", "No", "Welcome ",  "Users"};
  // English texts except the tools-users caption, which reads the same as in es_ES.
  const std::vector<std::string> englishSpanishTools = {
      "Y", "N", " [insert]", " [edit]", " [search]", "Yes", "No", "Welcome ", "Usuarios"};
  // What a code without a block leaves: all nine at kBefore.
  const std::vector<std::string> none(9, kBefore);
  const Case cases[] = {
      {"pt_BR",
       ltpt_BR,
       {"S", "N", " [cadastro]", " [edição]", " [pesquisa]", "Sim", "Não", "Bem Vindo ",
        "Usuários"}},
      {"pt",
       ltpt_BR,
       {"S", "N", " [cadastro]", " [edição]", " [pesquisa]", "Sim", "Não", "Bem Vindo ",
        "Usuários"}},
      {"pt_PT", ltpt_PT, none},
      {"en_US", lten_US, english},
      {"en", lten_US, english},
      {"en_GB", lten_GB, english},
      {"es_ES",
       ltes_ES,
       {"S", "N", " [insert]", " [edit]", " [search]", "Sí", "No", "Bien Venido ", "Usuarios"}},
      {"es",
       ltes_ES,
       {"S", "N", " [insert]", " [edit]", " [search]", "Sí", "No", "Bien Venido ", "Usuarios"}},
      {"fr_FR",
       ltfr_FR,
       {"O", "N", " [insert]", " [edit]", " [search]", "Oui", "Non", "Bienvenue", "Utilisateurs"}},
      {"de_DE",
       ltde_DE,
       {"J", "N", " [insert]", " [edit]", " [search]", "Ja", "Nein", "Willkommen", "Benutzer"}},
      {"it_IT",
       ltit_IT,
       {"S", "N", " [insert]", " [edit]", " [search]", "Sì", "No", "Benvenuto ", "Utenti"}},
      {"tr_TR",
       lttr_TR,
       {"E", "H", " [insert]", " [edit]", " [search]", "Evet", "Hayır", "Hoş Geldiniz",
        "Kullanıcılar"}},
      {"ru_RU",
       ltru_RU,
       {"д", "н", " [insert]", " [edit]", " [search]", "Да", "Нет", "Добро пожаловать",
        "Пользователи"}},
      {"zn_CH", ltzn_CH, englishSpanishTools},
      {"in_ID", ltin_ID, englishSpanishTools},
      {"th_TH", ltth_TH, englishSpanishTools},
      {"hi_IN", lthi_IN, englishSpanishTools},
      {"ar",
       ltar_SA,
       {"ن", "لا", " [أدخل]", " [تعديل]", " [بحث]", "نعم", "لا", "مرحبا ", "المستخدمون"}},
      {"", ltUNDEF, none},
      {"nl_NL", ltUNDEF, none},  // begins no code
      {"pt-BR", ltUNDEF, none},  // a browser's form of the code
      {"PT_BR", ltUNDEF, none},  // case counts
  };
  // Each case goes through translated, so it starts from a new session filled with kBefore.
  for (const Case& c : cases) {
    auto m = translated(c.code);
    EXPECT_EQ(m->varLT_Lang, c.index) << c.code;
    // Gathered in the order of the case's texts so one comparison checks all nine at once.
    const std::vector<std::string> got = {m->VALUE_YES,   m->VALUE_NO,    m->LAB_STATE_I,
                                          m->LAB_STATE_E, m->LAB_STATE_B, m->MSG_YES,
                                          m->MSG_NO,      m->MSG_WELCOME, m->MNU_TOOLS_USERS};
    EXPECT_EQ(got, c.texts) << c.code;
    // No block writes these two.
    EXPECT_EQ(m->MNU_STATE, kBefore) << c.code;
    EXPECT_EQ(m->MSG_USER_MASTER_PERMISSION, kBefore) << c.code;
  }
}

// zn_CH, in_ID, th_TH and hi_IN must equal en_US in every field except the four tools captions;
// en_GB must equal en_US in every field.
TEST(SessionMessages, FourLanguagesTakeEnglishWithSpanishToolCaptions) {
  // Two separate en_US sessions: one stays as translated, the other gets the four tools captions
  // replaced.
  auto english = translated("en_US");
  auto reference = translated("en_US");
  reference->MNU_TOOLS_USERS = "Usuarios";
  reference->MNU_TOOLS_SETTINGS = "AJUSTES";
  reference->MNU_TOOLS_VERSIONS = "VERSIONES";
  reference->MNU_TOOLS_UPDATE = "Actualizar registro";
  for (const char* code : {"zn_CH", "in_ID", "th_TH", "hi_IN", "en_GB"}) {
    auto m = translated(code);
    // en_GB is compared with the untouched en_US session, the other four codes with the adjusted
    // reference.
    Tmm& expected = std::string_view(code) == "en_GB" ? *english : *reference;
    for (const std::string& name : messageFieldNames())
      EXPECT_EQ(*messageField(*m, name), *messageField(expected, name)) << code << " " << name;
  }
}

// Every translated text must keep as many "%s", "{LAST_ERROR}", "\r\n" and "<strong>" as its pt_BR
// text, so formatting and composing take the same values in every language, and no translated text
// may be empty.
TEST(SessionMessages, EveryTranslationKeepsPlaceholdersAndMarkup) {
  const MessageBlock brazil = loadMessageBlock(kShipped, "pt_BR");
  // Every field, and the texts read on demand (the report link and the six
  // of a database failure).
  ASSERT_EQ(brazil.texts.size(), messageFieldNames().size() + 7);
  struct Case {
    const char* code;
    std::vector<std::string> absent;  // fields the language has no text for
  };
  // Each language lists the fields its file has no text for; with those added back its count must
  // equal pt_BR's.
  const Case cases[] = {
      {"en_US", {"MSG_CONFIRMATION_CODE"}},
      {"es_ES", {"MSG_CONFIRMATION_CODE"}},
      {"fr_FR", {"MSG_CONFIRMATION_CODE"}},
      {"de_DE", {"MSG_CONFIRMATION_CODE"}},
      {"it_IT", {"MSG_CONFIRMATION_CODE", "MSG_VALIDATE_BLANK_FIELD"}},
      {"tr_TR", {"MSG_CONFIRMATION_CODE", "MSG_VALIDATE_BLANK_FIELD"}},
      {"ru_RU", {"MSG_CONFIRMATION_CODE", "MSG_VALIDATE_BLANK_FIELD"}},
      {"ar", {"MSG_CONFIRMATION_CODE"}},
  };
  for (const Case& c : cases) {
    // Reads the language's file directly, without a session, so absent and present names can be
    // told apart.
    const MessageBlock block = loadMessageBlock(kShipped, c.code);
    EXPECT_EQ(block.texts.size() + c.absent.size(), brazil.texts.size()) << c.code;
    // An absent field must not appear at all; an empty text would count as present.
    for (const std::string& name : c.absent) EXPECT_EQ(block.find(name), nullptr) << c.code;
    for (const auto& [name, text] : block.texts) {
      // Each name the language has is looked up in pt_BR to get the counts to compare with.
      const std::string& original = *brazil.find(name);
      EXPECT_EQ(count(text, "%s"), count(original, "%s")) << c.code << " " << name;
      EXPECT_EQ(count(text, "{LAST_ERROR}"), count(original, "{LAST_ERROR}")) << c.code << name;
      EXPECT_EQ(count(text, "\r\n"), count(original, "\r\n")) << c.code << " " << name;
      EXPECT_EQ(count(text, "<strong>"), count(original, "<strong>")) << c.code << " " << name;
      EXPECT_FALSE(text.empty()) << c.code << " " << name;
    }
  }
}

// A text read on demand, not a session field: each language has its own,
// the four that take English through their base file included.
TEST(SessionMessages, TheReportLinkTextOfEachLanguage) {
  // tr_TR checks a language with its own wording; zn_CH gets "Open PDF" through its base file.
  const std::pair<const char*, const char*> cases[] = {
      {"pt_BR", "Abrir PDF"}, {"en_US", "Open PDF"},  {"en_GB", "Open PDF"},  {"zn_CH", "Open PDF"},
      {"tr_TR", "PDF'yi aç"}, {"es_ES", "Abrir PDF"}, {"de_DE", "PDF öffnen"}};
  for (const auto& [code, text] : cases) {
    // find gives null for a name the block lacks; the assertion stops that case before a null is
    // read.
    const std::string* found = loadMessageBlock(kShipped, code).find("MSG_OPEN_PDF");
    ASSERT_NE(found, nullptr) << code;
    EXPECT_EQ(*found, text) << code;
  }
  auto m = translated("tr_TR");
  // The text exists in the block, yet messageField has no entry for MSG_OPEN_PDF, so translating
  // never places it in the session.
  EXPECT_EQ(messageField(*m, "MSG_OPEN_PDF"), nullptr);
}

// Composition happens during translation. "{LAST_ERROR}" takes varC_LastErrorMsg with HTML special
// characters escaped and "%" doubled, so the later two-value formatting prints the error's "%"
// once; "{VALUE_YES}" inside the error stays literal, so the inserted text is not composed again.
// MSG_CONTACT_SUPPORT ends with supportName, escaped the same way, and the tr_TR text shows it
// joined without a blank.
TEST(SessionMessages, ComposedTexts) {
  struct Case {
    const char* code;
    const char* lastError;
    const char* supportName;
    std::string Tmm::*field;
    std::string expected;
  };
  // Each case sets the language, the last error and the support name, then checks one composed
  // field.
  const Case cases[] = {
      {"pt_BR", "", "Vantorelle Sistemas", &Tmm::MSG_BUGERROR_REGISTER_CAN_NOT_DELETE,
       "Exclusão de Registro( %s )\r\nExiste movimentação com esse registro( cód.%s ) \r\n"
       "na tabela: \r\n\r\nA exclusão não é permitida."},
      {"pt_BR", "PEDIDOS_ITENS", "Vantorelle Sistemas", &Tmm::MSG_BUGERROR_REGISTER_CAN_NOT_DELETE,
       "Exclusão de Registro( %s )\r\nExiste movimentação com esse registro( cód.%s ) \r\n"
       "na tabela: PEDIDOS_ITENS\r\n\r\nA exclusão não é permitida."},
      // The error text is shown, not run, and formatting the message with
      // its two values leaves its "%" alone.
      {"en_US", "<b>50%</b> {VALUE_YES}", "Vantorelle Sistemas",
       &Tmm::MSG_BUGERROR_REGISTER_CAN_NOT_DELETE,
       "Registration Deletion( %s )\r\nThere is movement with this record( cód.%s ) \r\n"
       "in table: &lt;b&gt;50%%&lt;/b&gt; {VALUE_YES}\r\n\r\nExclusion is not allowed."},
      {"ar", "", "Vantorelle Sistemas", &Tmm::MSG_VALIDATE_INVALID_VALUE, "فقط ن أو لا صالح"},
      {"pt_BR", "", "Vantorelle Sistemas", &Tmm::MSG_CONTACT_SUPPORT,
       "Entre em contato com a Vantorelle Sistemas"},
      {"tr_TR", "", "Vantorelle Sistemas", &Tmm::MSG_CONTACT_SUPPORT,
       "Lütfen iletişim kurunVantorelle Sistemas"},
      {"en_GB", "", "Acme & Co", &Tmm::MSG_CONTACT_SUPPORT, "Please contact Acme &amp; Co"},
  };
  for (const Case& c : cases) {
    // A fresh session, not prefilled, so an empty lastError leaves nothing after "na tabela: ".
    Tmm m(nullptr);
    m.CONFIG_LANGUAGE = c.code;
    m.varC_LastErrorMsg = c.lastError;
    MessageSettings settings = shipped();
    settings.supportName = c.supportName;
    ov_ConfigTranslateMessages(m, settings);
    EXPECT_EQ(m.*c.field, c.expected) << c.code << " " << c.lastError;
  }
}

// A later call writes only the fields its block holds: after pt_BR then it_IT, the two fields
// Italian lacks keep their Brazilian texts while MSG_YES changes.
TEST(SessionMessages, LaterCallsKeepWhatTheirBlockLacks) {
  Tmm m(nullptr);
  m.CONFIG_LANGUAGE = "pt_BR";
  ov_ConfigTranslateMessages(m, shipped());
  // The pt_BR texts of two fields it_IT's file lacks, kept to compare after the second call.
  const std::string blank = m.MSG_VALIDATE_BLANK_FIELD;
  const std::string code = m.MSG_CONFIRMATION_CODE;
  m.CONFIG_LANGUAGE = "it_IT";
  ov_ConfigTranslateMessages(m, shipped());
  EXPECT_EQ(m.MSG_VALIDATE_BLANK_FIELD, blank);  // no Italian text
  EXPECT_EQ(m.MSG_CONFIRMATION_CODE, code);
  EXPECT_EQ(m.MSG_YES, "Sì");

  // The same call twice gives the same texts.
  auto once = translated("ar");
  auto twice = translated("ar");
  ov_ConfigTranslateMessages(*twice, shipped());
  for (const std::string& name : messageFieldNames())
    EXPECT_EQ(*messageField(*once, name), *messageField(*twice, name)) << name;

  // A language without a block changes only the index.
  m.CONFIG_LANGUAGE = "pt_PT";
  ov_ConfigTranslateMessages(m, shipped());
  EXPECT_EQ(m.varLT_Lang, ltpt_PT);
  EXPECT_EQ(m.MSG_YES, "Sì");
}

// Gives each test an empty folder of its own to write message files into, removed again
// afterwards.
class MessageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    // The serial and the process id keep folder names apart within one run and between runs.
    folder_ = fs::temp_directory_path() /
              ("ov-msg-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  void file(const std::string& code, const std::string& text) {
    // Binary mode writes the "\r\n" and "\n" endings exactly as given, so the reader sees both
    // kinds.
    std::ofstream(folder_ / (code + ".ini"), std::ios::binary) << text;
  }
  fs::path folder_;
};

// A "#" line is a comment; name="text" sets a field, where a doubled backslash becomes one and a
// backslash-written "\r\n" becomes CR LF, while inner quotes stay; a pair of quotes with nothing
// between empties the field. Unquoted values, unknown names, and array indexes out of range or
// zero-padded are skipped.
TEST_F(MessageFileTest, AbsentFieldsKeepTheirTextEmptyOnesAreEmptied) {
  file("en_US",
       "# comment\r\n"
       "MSG_OK=\"Fine\"\r\n"
       "MSG_YES=\"  Yes, \"quoted\" \\\\ \\r\\n \"\r\n"
       "MSG_CANCEL=\"\"\r\n"
       "ARRAY_MONTH_NAMES[12]=\"Dec\"\r\n"
       "MSG_NO=unquoted\r\n"        // skipped
       "MSG_NOT_A_FIELD=\"x\"\r\n"  // skipped
       "ARRAY_MONTH_NAMES[13]=\"x\"\r\n"
       "ARRAY_MONTH_NAMES[01]=\"x\"\r\n");
  // "@base=" names another language file whose texts come first; hi_IN's own MSG_OK then replaces
  // the en_US one.
  file("hi_IN", "@base=en_US\nMSG_OK=\"Theek\"\n");
  file("th_TH", "@base=../en_US\nMSG_OK=\"Ok\"\n");  // no language code: no base
  file("in_ID", "@base=es_ES\nMSG_OK=\"Baik\"\n");   // the base has no file
  file("zn_CH", "@base=zn_CH\nMSG_OK=\"Hao\"\n");    // bases that loop end

  // Settings pointing at the test folder instead of the message files under OV_FILES_DIR.
  MessageSettings settings;
  settings.folder = folder_;
  struct Case {
    const char* code;
    std::vector<std::string> expected;  // OK, YES, NO, CANCEL, December
  };
  // MSG_NO stays kBefore for en_US and hi_IN because its line is unquoted; a broken or looping
  // base leaves only the file's own MSG_OK.
  const Case cases[] = {
      {"en_US", {"Fine", "  Yes, \"quoted\" \\ \r\n ", kBefore, "", "Dec"}},
      {"hi_IN", {"Theek", "  Yes, \"quoted\" \\ \r\n ", kBefore, "", "Dec"}},
      {"th_TH", {"Ok", kBefore, kBefore, kBefore, kBefore}},
      {"in_ID", {"Baik", kBefore, kBefore, kBefore, kBefore}},
      {"zn_CH", {"Hao", kBefore, kBefore, kBefore, kBefore}},
      {"es_ES", {kBefore, kBefore, kBefore, kBefore, kBefore}},  // no file
  };
  for (const Case& c : cases) {
    auto m = translated(c.code, settings);
    // ARRAY_MONTH_NAMES[11] receives the file's "[12]" entry: the file counts from 1 and the array
    // from 0.
    EXPECT_EQ((std::vector<std::string>{m->MSG_OK, m->MSG_YES, m->MSG_NO, m->MSG_CANCEL,
                                        m->ARRAY_MONTH_NAMES[11]}),
              c.expected)
        << c.code;
  }
  // found is true because en_US.ini exists in the test folder.
  const MessageBlock block = loadMessageBlock(folder_, "en_US");
  EXPECT_TRUE(block.found);
  // The four are MSG_OK, MSG_YES, MSG_CANCEL and ARRAY_MONTH_NAMES[12]; skipped lines add nothing.
  EXPECT_EQ(block.texts.size(), 4u);
  // An empty text is still present in the block, while the skipped MSG_NO line leaves find
  // returning null.
  EXPECT_EQ(*block.find("MSG_CANCEL"), "");
  EXPECT_EQ(block.find("MSG_NO"), nullptr);
  // Only the table's codes name files.
  EXPECT_FALSE(loadMessageBlock(folder_, "../messages/en_US").found);
}

}  // namespace
}  // namespace core
