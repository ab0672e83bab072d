#include "shell/NewUserRows.h"

#include <exception>
#include <vector>

#include "core/Crypta.h"
#include "core/MainModule.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/data/Connection.h"

namespace shell {
namespace {

constexpr int kFirstCompany = 1;
constexpr const char* kNewUserAvatar = "avatar_4.png";
// A new user starts with every right of every area denied.
const std::string kNothingAllowed(50, '0');

// Column names go into the statement, so only plain ones are taken.
bool plainName(const std::string& name) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (name.empty() || !letter(name.front())) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// The text columns of the permission table, lower-cased, in table order.
std::vector<std::string> permissionColumns(data::Connection& db) {
  std::vector<std::string> names;
  for (const data::ColumnInfo& column :
       db.Execute(" select *  from usuarios_restricoes  where 1 <> 1").columns) {
    const std::string name = base::asciiLower(column.name);
    if (!core::DataTypeIsString(column.type) || name == "codiuser") continue;
    if (!plainName(name)) throw std::runtime_error("unexpected column name in usuarios_restricoes");
    names.push_back(name);
  }
  return names;
}

class Transaction {
 public:
  explicit Transaction(data::Connection& db) : db_(db) { db_.StartTransaction(); }
  ~Transaction() {
    if (!done_) try {
        db_.Rollback();
      } catch (const std::exception&) {
      }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit() {
    db_.Commit();
    done_ = true;
  }

 private:
  data::Connection& db_;
  bool done_ = false;
};

}  // namespace

RowsOutcome insertNewUser(core::Tmm& m, const std::string& name, const std::string& email,
                          const std::string& passwordDigest) {
  data::Connection& db = m.SQLConn;
  RowsOutcome out;
  const char* stage = "Error saving temporary password";
  try {
    Transaction transaction(db);
    // Read inside the transaction: a registration at the same moment that
    // takes the same code makes one of the inserts fail as a whole.
    const data::Value last = db.ExecSQLScalar(" select max(codigo) from usuarios");
    out.userCode = data::IsNull(last) ? 1 : static_cast<int>(data::ValueToInt(last)) + 1;
    const std::int64_t code = out.userCode;
    db.ExecSQL(
        " Insert into usuarios ( codigo, codiemp, nome, senha , email , dtcadastro, avatar ) "
        "Values ( :table_pk , :codiemp, :nome, :senha, :email , :dtcadastro, :avatar )",
        {code, std::int64_t{kFirstCompany}, name, passwordDigest, email, data::DateTime::Now(),
         std::string(kNewUserAvatar)});

    stage = "Error saving access restrictions";
    std::string columns, params;
    std::vector<data::Value> values{code};
    for (const std::string& column : permissionColumns(db)) {
      columns += ", " + column;
      params += ", :" + column;
      values.emplace_back(core::Crypta(kNothingAllowed, std::to_string(code) + column));
    }
    db.ExecSQL(" Insert into usuarios_restricoes ( codiuser" + columns + ") Values ( :codiuser" +
                   params + ")",
               values);
    // No company link: a stranger who registers enters no company (and so
    // reads no record, not even of the options without a permission column)
    // until a master links him to one.
    transaction.commit();
  } catch (const std::exception& e) {
    out.failure = stage;
    out.detail = e.what();
  }
  m.varC_ErrorMsg = out.failure;
  return out;
}

RowsOutcome storePasswordDigest(core::Tmm& m, int userCode, const std::string& passwordDigest) {
  data::Connection& db = m.SQLConn;
  RowsOutcome out;
  out.userCode = userCode;
  try {
    Transaction transaction(db);
    db.ExecSQL(" Update usuarios  Set senha = :senha Where codigo = :codigo",
               {passwordDigest, std::int64_t{userCode}});
    transaction.commit();
  } catch (const std::exception& e) {
    out.failure = "Error saving temporary password";
    out.detail = e.what();
  }
  m.varC_ErrorMsg = out.failure;
  return out;
}

}  // namespace shell
