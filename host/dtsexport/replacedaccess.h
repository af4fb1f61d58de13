// What a staged file takes over from the file it replaces: owner, permissions, access list, user attributes.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

// Gives the new file fd what `cp -a` keeps of the file at path (existing: what stat found there):
// its owner and group where the process may set them (root gives the file back to its owner;
// another user keeps a group of theirs), its permissions without set-id bits, its access list (ACL)
// and its user attributes ("user.*"), and never a list its folder gives new files. Where the list
// is not kept, the new file's group has only the access the list left it, and no user or group the
// list named has any: the new file is never more open than the old one. Answers what was not kept
// ("loses the attribute 'user.origin' of the file it replaces (CAUSE)"), for a warning that names
// the file first.
std::vector<std::string> takeOverAccess(int fd, const std::string& path, const struct stat& existing);
