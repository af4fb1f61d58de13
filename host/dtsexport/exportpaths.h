// File names of an export: absolute paths, folders and extensions, monitor file names.
#pragma once

#include <string>
#include <vector>

// The path from the current directory when it is relative.
std::string absolute(const std::string& path);

// The folder of a path ("." for a bare name), and the path without its file name's extension.
std::string folderOf(const std::string& path);
std::string withoutExtension(const std::string& path);
// The folder part of a name, with its slash; empty for a name in the current folder.
std::string folderPrefix(const std::string& path);

// The names the export handler gives the monitor files of a layout ("1/0" ... "3/2"), in its
// order; "LFE" last when that channel is coded.
std::vector<std::string> monitorChannelNames(const std::string& layout, bool lfe);
