/*
 * Turns the program's argument list into a CommandLine, or into the message of the first problem
 * found. Flags set a field, and `--port`, `--smoke-timeout-ms` and `--bind` take the next argument
 * as their value. Any other argument starting with "-" is refused. `file:` addresses become local
 * paths, other addresses with a scheme must carry a "#g=" fragment, and anything else is taken as
 * a PGN path. Combinations that cannot go together are checked only after the loop, so the order
 * of the arguments does not matter. GLib supplies the ASCII tests and the file-address conversion.
 */
#include "host/app/command_line.h"

#include <glib.h>

#include <charconv>
#include <string_view>

namespace quorvel::host {
namespace {

// from_chars must use up the whole text and the value must lie in [low, high], both ends included:
// "12x", " 12" and "+12" all fail, and with 0..65535 the text "70000" fails the range check.
std::optional<int> wholeNumber(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// "qvgui:", "https:", "file:"...: an address rather than a path.
bool hasScheme(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !g_ascii_isalpha(text[0])) return false;
  for (const char c : text.substr(0, colon)) {
    if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// The local path of a file:// address; none for another host or a malformed address.
std::optional<std::string> localPathOf(const std::string& uri) {
  gchar* host = nullptr;
  gchar* path = g_filename_from_uri(uri.c_str(), &host, nullptr);
  std::optional<std::string> result;
  if (path != nullptr && (host == nullptr || g_ascii_strcasecmp(host, "localhost") == 0)) result = path;
  g_free(host);
  g_free(path);
  return result;
}

}  // namespace

const char* const kUsageText =
    "Usage: quorvel-gui [options]\n"
    "  (no option)          open the window\n"
    "  --serve              serve the interface to a browser on 127.0.0.1 and print its address\n"
    "  --port N             with --serve: listen on port N (default: a free port)\n"
    "  --bind ADDRESS       with --serve: 127.0.0.1 (default) or localhost; nothing else\n"
    "  --smoke              open the window, exit 0 once the page is ready, 1 after the time-out\n"
    "  --smoke-timeout-ms N time-out of --smoke (default 30000)\n"
    "  --version            print the version\n"
    "  --help               print this text\n"
    "  LINK                 open the game of a share link (qvgui://app/#g=…)\n"
    "  FILE.pgn...          import the games of PGN files (paths or file:// addresses)\n"
    "A second start while the window is open hands its link or files to that window.\n";

std::variant<CommandLine, CommandLineError> parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Advances `i` past the value it returns, so the value is not read again as an argument of its
    // own; when the option is the last argument it returns none and `i` stays put.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--serve") {
      options.serve = true;
    } else if (argument == "--smoke") {
      options.smoke = true;
    } else if (argument == "--port" || argument == "--smoke-timeout-ms") {
      const std::optional<std::string> text = value();
      const bool port = argument == "--port";
      // Ports may be 0 to 65535, with 0 as the default in CommandLine; the smoke time-out must be
      // 1 to 3,600,000 ms. A missing or non-numeric value gives the same error as one out of
      // range.
      const std::optional<int> number =
          text ? wholeNumber(*text, port ? 0 : 1, port ? 65535 : 3'600'000) : std::nullopt;
      if (!number) return CommandLineError{argument + " needs a whole number in range"};
      (port ? options.port : options.smokeTimeoutMs) = *number;
    } else if (argument == "--bind") {
      const std::optional<std::string> text = value();
      if (!text) return CommandLineError{"--bind needs an address"};
      options.bind = *text;
    } else if (argument.starts_with("-")) {
      return CommandLineError{"unknown option: " + argument};
    } else if (g_ascii_strncasecmp(argument.c_str(), "file:", 5) == 0) {
      std::optional<std::string> path = localPathOf(argument);
      if (!path) return CommandLineError{"not the address of a local file: " + argument};
      options.pgnFiles.push_back(std::move(*path));
    } else if (hasScheme(argument)) {
      if (argument.find("#g=") == std::string::npos) {
        return CommandLineError{"not a share link (it has no #g= part): " + argument};
      }
      if (options.sharedFragment) return CommandLineError{"only one share link can be opened at a time"};
      options.sharedFragment = argument.substr(argument.find("#g="));
    } else {
      options.pgnFiles.push_back(argument);
    }
  }
  if (options.sharedFragment && !options.pgnFiles.empty())
    return CommandLineError{"give either a share link or PGN files, not both"};
  if (options.serve && options.smoke)
    return CommandLineError{"--smoke opens the window; it cannot go with --serve"};
  return options;
}

}  // namespace quorvel::host
