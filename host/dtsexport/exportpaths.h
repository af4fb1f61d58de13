// File names of an export: absolute paths, folders and extensions, whether two names are one file,
// monitor file names.
#pragma once

#include <string>
#include <vector>

// The path from the current directory when it is relative.
std::string absolute(const std::string& path);

// The folder of a path ("." for a bare name), and the path without its file name's extension.
std::string folderOf(const std::string& path);
std::string withoutExtension(const std::string& path);

// Both names reach one file, by any spelling or link, whether it exists yet or not.
bool sameFile(const std::string& a, const std::string& b);

// The names the export handler gives the monitor files of a layout ("1/0" ... "3/2"), in its
// order; "LFE" last when that channel is coded.
std::vector<std::string> monitorChannelNames(const std::string& layout, bool lfe);
