// The kernel's reading of Calyx paths, shared by the path mapping and the
// module loader.
#ifndef CALYXKERNEL_PATHS_H
#define CALYXKERNEL_PATHS_H

#include <string>
#include <vector>

namespace calyxkernel {

// The components of a path after its drive: either slash separates, "."
// and empty components go, ".." drops the component before it (never
// climbing above the root).
std::vector<std::string> PathComponents(const char *path);

} // namespace calyxkernel

#endif
