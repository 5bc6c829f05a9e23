// Reading sysfs for the Linux backend: attributes, sorted folder listings, resolved names.
#pragma once

#include <string>
#include <vector>

namespace penlinux
{

// The first line of a sysfs attribute without its line end; false when it cannot be read.
bool readAttribute(const std::string &path, std::string &value);
// The names in a folder but . and .., sorted; empty when it cannot be read.
std::vector<std::string> folderEntries(const std::string &path);
bool exists(const std::string &path);
// The last component of path with every link resolved; empty when it does not resolve.
std::string baseName(const std::string &path);

} // namespace penlinux
