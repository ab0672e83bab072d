// The session's database connection: ov_ConnectFireDAC sets the connection up
// for the configured database kind when the kind or the connection changed
// (DATABASE_ACTIVE remembers the last set-up), registers the kind's pooled
// definition once per process, and opens the connection when it is closed;
// ov_ProcessFirstConnection forces a fresh set-up at log-in.
#include <stdexcept>

#include "core/Constants.h"
#include "core/DatabaseConnection.h"
#include "core/DatabaseFailure.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/ServerModule.h"

namespace core {
namespace {

// The data layer opens the kinds it has a driver for; anything else (SQL
// Server, a list without DriverID) fails here with a message that says so,
// instead of opening with whatever kind the connection had before.
void openChecked(data::Connection& connection, const std::string& kind) {
  if (connection.Params().empty())
    throw data::DatabaseError("the connection has no parameters (no connection was set up)");
  if (!data::ParseDriverKind(connection.Param("DriverID")))
    throw data::DatabaseError("the database kind " + kind + " has no driver in this server");
  connection.Open();
}

}  // namespace

bool tdm_ov::ov_ProcessFirstConnection(bool) {
  Tmm& m = mainModule();
  m.varC_UserPassAdmin = adminCredentials(filesFolder()).passwordDigest;
  m.SQLConn.Close();
  m.DATABASE_ACTIVE.clear();
  m.varB_Use_FireDac = true;
  m.varB_OperationProcessed = ov_ConnectFireDAC(m.CONFIG_DATABASE_FIREDAC, m.SQLConn, false);
  return m.varB_OperationProcessed;
}

bool tdm_ov::ov_ConnectFireDAC(const std::string& pDBType, data::Connection& pConn, bool) {
  Tmm& m = mainModule();
  // The data layer's connections have no component name; the session's is
  // the one the program names.
  const bool sessionConnection = &pConn == &m.SQLConn;
  const std::string componentName = sessionConnection ? "SQLConn" : "";
  std::string addedDefinition;

  const std::string active = pDBType + componentName;
  if (active != m.DATABASE_ACTIVE) {
    const std::string databaseFolder = filesFolder() + "database" + "/";
    if (m.CONFIG_DATABASE_FIREDAC == "FIREBIRD") m.APP_PATH_BD = databaseFolder;
    m.DATABASE_ACTIVE = active;
    pConn.Close();
    pConn.SetParams({});
    if (m.varB_Use_FireDac) {
      DatabaseSettings settings{pDBType,
                                m.CONFIG_DATABASE_HOST_IP,
                                m.CONFIG_DATABASE_PORT,
                                m.CONFIG_DATABASE_USERNAME,
                                m.CONFIG_DATABASE_PASSWORD,
                                m.CONFIG_DATABASE_NAME,
                                m.APP_PATH_BD};
      // A SQLite name without a folder, before any Firebird configuration
      // set the database folder, is the program folder's file: never one in
      // whatever folder the server happened to be started from.
      const bool hasFolder =
          !settings.name.empty() &&
          (settings.name.front() == '/' || settings.name.find(':') != std::string::npos);
      if (pDBType == "SQLITE" && m.APP_PATH_BD.empty() && !hasFolder && !settings.name.empty())
        settings.name = startFolder() + settings.name;
      pConn.SetParams(connectionParams(settings, sessionConnection));

      const std::string_view driver = poolDriverOfKind(m.CONFIG_DATABASE_FIREDAC);
      if (sessionConnection && !driver.empty()) {
        const std::string name = "ov_Pool_" + componentName + "_" + m.CONFIG_DATABASE_FIREDAC;
        if (FDManager().addPooledOnce(name, std::string(driver), pConn.Params(),
                                      databaseFolder + name))
          addedDefinition = name;
      }
    }
  }

  if (!pConn.Connected()) {
    // Only the call that made the definition opens under it; the data layer
    // pools links by the connection's own list, so either way it opens with that.
    if (sessionConnection) SQLConnConnectionDefName = addedDefinition;
    try {
      openChecked(pConn, pDBType);
    } catch (const std::exception& e) {
      const std::string port = std::to_string(m.CONFIG_DATABASE_PORT);
      const TOVDatabaseFailure failure =
          ov_DatabaseFailure(e, "ov_ConnectFireDAC( " + pDBType +
                                    " ) IP: " + m.CONFIG_DATABASE_HOST_IP + " Port: " + port);
      const std::string unreached = m.MSG_BUGERROR_COM_SERVER_FAIL.empty()
                                        ? std::string("Failed to communicate with Database Server")
                                        : m.MSG_BUGERROR_COM_SERVER_FAIL;
      ov_ShowError(base::htmlEscape(pDBType) + "<br>" + base::htmlEscape(unreached) + "<br>" +
                       base::htmlEscape(failure.referenceText) + "<br>" + "IP: " +
                       base::htmlEscape(m.CONFIG_DATABASE_HOST_IP) + "<br>" + "Port: " + port,
                   360, 360);
      if (m.varB_LoginProcessed) throw ui::EAbort();
      return false;
    }
  }
  return pConn.Connected();
}

}  // namespace core
