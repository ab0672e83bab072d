// ov_Translate on a form made in a test session, against translation files
// written into the session's files folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Configuration.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TreeMenu.h"
#include "tests/core/core_session_fixture.h"
#include "toolkit/FormTranslation.h"
#include "toolkit/HintDirectives.h"

namespace core {
namespace {

namespace fs = std::filesystem;

// Runs ov_Translate on a form named frmSample__2 with translation files that writeFile puts at
// translate/<language>/frmsample.ini under the session's files folder. That is the file the tests
// expect to be read for this form. Entries sit in sections per property ([caption], [items],
// [grid-col-caption] and so on), with keys such as TUniForm.<component> or
// TUniForm.<component>.[index]. The tests cover which components take entries, how grid hints lose
// their translate(...) markers, which language strings are read, and the refusal when the default
// folders are flagged missing.
class FormTranslationTest : public CoreSessionTest {
 protected:
  void SetUp() override {
    CoreSessionTest::SetUp();
    // Clearing the flag lets ov_Translate run. The last test sets it to see the refusal.
    m_->varB_OVFoldersMissing = false;
    form_ = make<ui::Form>(nullptr, "frmSample__2");
  }

  void writeFile(const std::string& language, const std::string& text) {
    const fs::path folder = fs::path(filesFolder()) / "translate" / language;
    fs::create_directories(folder);
    // std::ofstream truncates, so each call replaces every entry written earlier in the same test.
    std::ofstream(folder / "frmsample.ini") << text;
  }

  ui::Form* form_ = nullptr;
};

TEST_F(FormTranslationTest, MarkedComponentsTakeTheFileAndTheExceptDirectivesKeepTheirProperty) {
  auto* title = make<ui::Label>(form_, "labTitle");
  // Other options after the pipe do not stop the label from being translated.
  title->Hint = "[[translate: | cls:x]]";
  title->Caption = "Título";
  // labCleared has an empty entry in the file and labKept has none. Only labCleared's caption
  // changes, and it becomes empty.
  auto* cleared = make<ui::Label>(form_, "labCleared");
  cleared->Hint = "[[translate:]]";
  cleared->Caption = "Apagar";
  auto* kept = make<ui::Label>(form_, "labKept");
  kept->Hint = "[[translate:]]";
  kept->Caption = "Sem entrada";
  // labPlain has a file entry but no translate: marker, so it keeps its caption.
  auto* plain = make<ui::Label>(form_, "labPlain");
  plain->Caption = "Sem marca";
  auto* email = make<ui::Edit>(form_, "edEmail");
  // except-text keeps the typed Text, while EmptyText is still taken from the file.
  email->Hint = "[[translate:except-text]]";
  email->Text = "digitado";
  email->EmptyText = "E-mail";
  auto* combo = make<ui::ComboBox>(form_, "cbKind");
  // except-caption does not protect items: entries [0] and [2] replace their items, and [1],
  // absent from the file, keeps Dois.
  combo->Hint = "[[translate:except-caption]]";
  combo->Items = {"Um", "Dois", "Três"};
  auto* fixedItems = make<ui::ComboBox>(form_, "cbFixed");
  // except-items keeps the item list even though the file has an entry for it.
  fixedItems->Hint = "[[translate:except-items]]";
  fixedItems->Items = {"Um"};
  auto* tree = make<ui::TreeMenu>(form_, "tvMenu");
  tree->Hint = "[[translate:]]";
  // Tree nodes are numbered across levels in order, so the child Clientes is entry [1].
  ui::TreeNode* top = tree->Items.Add(nullptr, "Cadastros");
  tree->Items.Add(top, "Clientes");

  writeFile("en_US",
            "[caption]\r\nTUniForm.labTitle=Title\r\nTUniForm.labCleared=\r\n"
            "TUniForm.labPlain=Not marked\r\n"
            "[emptytext]\r\nTUniForm.edEmail=Your e-mail\r\n[text]\r\nTUniForm.edEmail=replaced\r\n"
            "[items]\r\nTUniForm.cbKind.[0]=One\r\nTUniForm.cbKind.[2]=Three\r\n"
            "TUniForm.cbFixed.[0]=One\r\nTUniForm.tvMenu.[0]=Records\r\n"
            "TUniForm.tvMenu.[1]=Clients\r\n");

  toolkit::ov_Translate(form_, nullptr, "", "en_US");
  EXPECT_EQ(title->Caption, "Title");
  EXPECT_EQ(cleared->Caption, "");
  EXPECT_EQ(kept->Caption, "Sem entrada");
  EXPECT_EQ(plain->Caption, "Sem marca");
  EXPECT_EQ(email->Text, "digitado");
  EXPECT_EQ(email->EmptyText, "Your e-mail");
  EXPECT_EQ(combo->Items, (std::vector<std::string>{"One", "Dois", "Three"}));
  EXPECT_EQ(fixedItems->Items, std::vector<std::string>{"Um"});
  EXPECT_EQ(tree->Items.Item(0)->Text, "Records");
  EXPECT_EQ(tree->Items.Item(1)->Text, "Clients");
  // After the run the test expects a folder under translate for every code in ARRAY_LANGUAGES.
  for (std::string_view code : ARRAY_LANGUAGES)
    EXPECT_TRUE(fs::is_directory(fs::path(filesFolder()) / "translate" / code)) << code;
}

TEST_F(FormTranslationTest, LanguagesThatAreNoCodeReadNothing) {
  auto* title = make<ui::Label>(form_, "labTitle");
  title->Hint = "[[translate:]]";
  title->Caption = "Título";
  const std::string file = "[caption]\r\nTUniForm.labTitle=Title\r\n";
  writeFile("en_US", file);
  writeFile("pt", file);
  // A language string that walks up a level still names a file that exists, as pt does. The loop
  // checks that none of them is read.
  writeFile("../x", file);
  // A file placed directly under translate, which an empty language would reach, must not be read
  // either.
  std::ofstream(fs::path(filesFolder()) / "translate" / "frmsample.ini") << file;
  // Only the exact string en_US is read. pt has a file yet is refused, and so are the empty
  // string, path parts, a trailing dot segment and the upper-cased code.
  for (const char* language : {"pt", "", "..", "../x", "en_US/.", "EN_US"}) {
    toolkit::ov_Translate(form_, nullptr, "", language);
    EXPECT_EQ(title->Caption, "Título") << language;
  }
  toolkit::ov_Translate(form_, nullptr, "", "en_US");
  EXPECT_EQ(title->Caption, "Title");
}

TEST_F(FormTranslationTest, GridDirectivesAreReplacedOnceAndShortColumnNamesAreNotSkipped) {
  auto* grid = make<ui::DBGrid>(form_, "grdList");
  // Each translate(name) in a column title is looked up as TUniForm.grdList.<name> in
  // [grid-col-caption]. The empty translate() in grid-header uses the grid's own key in
  // [grid-header].
  grid->Hint =
      "[[cols: id title:translate(id) ; nome title:translate(nome) | "
      "grid-header:translate()]]";
  writeFile("en_US",
            "[grid-col-caption]\r\nTUniForm.grdList.id=Code\r\nTUniForm.grdList.nome=Name\r\n"
            "[grid-header]\r\nTUniForm.grdList=Clients\r\n");
  toolkit::ov_Translate(form_, nullptr, "", "en_US");
  // The rewritten hint loses the outer brackets and the spaces around the pipe.
  EXPECT_EQ(grid->Hint, "cols: id title:Code ; nome title:Name|grid-header:Clients");

  // The markers are gone: a second run changes nothing.
  writeFile("en_US", "[grid-col-caption]\r\nTUniForm.grdList.id=Other\r\n");
  toolkit::ov_Translate(form_, nullptr, "", "en_US");
  EXPECT_EQ(grid->Hint, "cols: id title:Code ; nome title:Name|grid-header:Clients");

  // The header directive names the grid's title as it stands.
  auto* titled = make<ui::DBGrid>(form_, "grdTitled");
  titled->Title = "Clientes";
  // Besides the rewritten hint, the translated header is written into Title itself.
  titled->Hint = "[[grid-header:translate(Clientes)]]";
  writeFile("en_US", "[grid-header]\r\nTUniForm.grdTitled=Clients\r\n");
  toolkit::ov_Translate(form_, nullptr, "", "en_US");
  EXPECT_EQ(titled->Title, "Clients");
  EXPECT_EQ(titled->Hint, "grid-header:Clients");

  auto* other = make<ui::DBGrid>(form_, "grdOther");
  // The file has no entry for grdOther.codigo. The marker is still removed, and the argument
  // becomes the column title.
  other->Hint = "[[cols: codigo title:translate(codigo)]]";
  toolkit::ov_Translate(form_, nullptr, "", "en_US");
  EXPECT_EQ(other->Hint, "cols: codigo title:codigo");
}

// A screen without a translation file (pt_BR has none) still names its
// columns: a title directive never reaches the grid as written.
TEST_F(FormTranslationTest, WithoutAFileGridColumnsAreTitledByTheirNames) {
  // The fieldmasks column name (código) differs from the marker argument (codigo), and the
  // expected title follows the argument.
  auto* grid = make<ui::DBGrid>(form_, "grdList");
  grid->Hint =
      "[[fieldmasks:código[[ title:translate(codigo)| align:c]];nome[[ title:translate(nome)]];]]";
  auto* title = make<ui::Label>(form_, "labTitle");
  title->Hint = "[[translate:]]";
  title->Caption = "Título";
  // No pt_BR file is written and pt is refused, yet in both runs every marker is replaced while
  // the label keeps its caption.
  for (const char* language : {"pt_BR", "pt"}) {
    toolkit::ov_Translate(form_, nullptr, "", language);
    EXPECT_EQ(grid->Hint.str().find("translate("), std::string::npos) << grid->Hint.str();
    EXPECT_NE(grid->Hint.str().find("title:codigo|"), std::string::npos) << grid->Hint.str();
    EXPECT_NE(grid->Hint.str().find("title:nome"), std::string::npos) << grid->Hint.str();
    EXPECT_EQ(title->Caption, "Título");
  }
}

TEST_F(FormTranslationTest, LookupEmptyFilterTextKeepsItsMarker) {
  auto* withEntry = make<ui::Edit>(form_, "edUF");
  // Both edits share this hint, but only edUF has an entry. The <translate> marker stays after the
  // text either way.
  withEntry->Hint = "[[lkpfilter-empty:Selecione uma UF<translate>]]";
  auto* without = make<ui::Edit>(form_, "edCity");
  without->Hint = "[[lkpfilter-empty:Selecione uma UF<translate>]]";
  writeFile("en_US", "[lkpfilter-empty]\r\nTUniForm.edUF=Choose a state\r\n");
  toolkit::ov_Translate(form_, nullptr, "", "en_US");
  EXPECT_EQ(toolkit::ov_GetHintProperty("lkpfilter-empty:", withEntry->Hint),
            "Choose a state<translate>");
  EXPECT_EQ(toolkit::ov_GetHintProperty("lkpfilter-empty:", without->Hint),
            "Selecione uma UF<translate>");
}

TEST_F(FormTranslationTest, MissingDefaultFoldersStopBeforeAnyFolderIsMade) {
  // With the flag set, ov_Translate must throw a std::exception whose message is compared exactly.
  m_->varB_OVFoldersMissing = true;
  try {
    toolkit::ov_Translate(form_, nullptr, "", "en_US");
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "ORVENTAPLISTO default folders not found. Do not proceed.");
  }
  // No translate folder may exist afterwards, so the refusal has to come before any folder is
  // created.
  EXPECT_FALSE(fs::exists(fs::path(filesFolder()) / "translate"));
}

}  // namespace
}  // namespace core
