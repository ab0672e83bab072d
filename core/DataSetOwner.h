// Modules and screens keep their queries, memory tables and connections as
// C++ members (they are not components of the UI tree). Whatever holds them
// lists them here, so that routines which walk "the datasets of a module",
// such as closing them all when the browser goes, can find them.
#pragma once

#include <vector>

namespace data {
class Connection;
class DataSet;
}  // namespace data

namespace core {

class DataSetOwner {
 public:
  virtual ~DataSetOwner() = default;
  // In declaration order.
  virtual std::vector<data::DataSet*> ownedDataSets() { return {}; }
  virtual std::vector<data::Connection*> ownedConnections() { return {}; }
};

}  // namespace core
