// The process's limit of open descriptors (sockets, files).
#pragma once

namespace base {

// Raises the soft limit to the hard limit; returns the soft limit now in
// force (or -1 when it cannot be read).
long raiseDescriptorLimit();

}  // namespace base
