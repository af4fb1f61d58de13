// dtsexport: encodes an audio file (or a demo signal) to DTS through the export handler.
#include <iostream>

#include "exportoptions.h"
#include "exportsession.h"

int main(int argc, char** argv) {
  ExportOptions options;
  options.handler = DTSEXPORT_DEFAULT_HANDLER;
  std::string error;
  switch (parseExportOptions(argc, argv, options, error)) {
    case ParseResult::Help: std::cout << exportUsage(); return 0;
    case ParseResult::Version: std::cout << "dtsexport " DTSEXPORT_VERSION "\n"; return 0;
    case ParseResult::Error: std::cerr << "dtsexport: " << error << "\nTry 'dtsexport --help'.\n"; return 2;
    case ParseResult::Run: break;
  }
  return runExport(options, std::cerr);
}
