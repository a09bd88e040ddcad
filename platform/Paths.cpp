/*
 * Takes path texts apart and joins them as bytes, and finds the user's base folders from the
 * environment and the password database. The component functions first strip trailing slashes but
 * keep a lone "/", so "/a/b/" and "/a/b" give the same answer. The two user folder functions go
 * through xdgFolder, which falls back to homeFolder. isValidUtf8 and displayText both step through
 * utf8SequenceLength, so they agree on what is valid.
 */
#include "platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

std::string lastPathComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return "/";
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The result is good only while path's bytes live. A leading dot counts as well: ".profile" gives
// "profile". "a." gives an empty view, just as "a" does.
std::string_view extensionIn(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return {};
  const std::string_view name = path.substr(path.rfind('/') + 1);  // npos + 1: all of it
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return name.substr(dot + 1);
}

std::string pathExtension(std::string_view path) { return std::string(extensionIn(path)); }

std::string stringByDeletingLastPathComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  auto slash = path.rfind('/');
  // A bare name such as "a" gives an empty text, not ".".
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string absoluteNormalPath(std::string_view path) {
  std::string full;
  if (path.empty() || path.front() != '/') {
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
      if (buf.size() > (1u << 20)) break;
      buf.resize(buf.size() * 2);
    }
    full = buf.data();
    full += '/';
  }
  full.append(path);
  // The parts are views into full, so full must not change from here on.
  std::vector<std::string_view> parts;
  std::string_view rest(full);
  while (!rest.empty()) {
    auto slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // With nothing left to remove, ".." is dropped: "/../a" gives "/a".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (auto p : parts) {
    out += '/';
    out.append(p);
  }
  return out.empty() ? "/" : out;
}

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out += '/';
  out.append(name);
  return out;
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  // Bytes from 0x80 up stay as they are, so multi-byte UTF-8 text survives and the locale plays no
  // part.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

namespace {
// Length of the valid UTF-8 sequence at s[i], or 0.
size_t utf8SequenceLength(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n;
  uint32_t cp;
  // The lead byte's high bits give the length, its low bits the start of the code point: 0xE2
  // gives n = 3 and cp = 2.
  if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07; }
  else return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past U+10FFFF. C0 AF decodes to 0x2F, which is
  // below 0x80 and needs one byte, so it yields 0.
  if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}
}  // namespace

bool isValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    size_t n = utf8SequenceLength(bytes, i);
    if (!n) return false;
    i += n;
  }
  return true;
}

std::string displayText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t n = utf8SequenceLength(bytes, i);
    if (n) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      // This is U+FFFD in UTF-8. Only one byte is skipped, so a valid character right behind is
      // kept: E2 82 followed by "A" becomes two marks and "A".
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

std::string homeFolder() {
  // A non-empty HOME that differs from the database entry wins over it; with no usable entry HOME
  // is taken, and "/" as the last resort.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    // Tests and sandboxes point HOME elsewhere on purpose; honour that.
    if (const char* home = std::getenv("HOME"); home && *home && std::string(home) != pw->pw_dir) return home;
    return pw->pw_dir;
  }
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  return "/";
}

std::string xdgFolder(const char* variable, const char* underHome) {
  // Relative values are invalid and ignored, as the XDG base directory rules say.
  if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/') return xdg;
  return joinPath(homeFolder(), underHome);
}

void ignoreRelativeXdgFolders() {
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
    if (const char* v = std::getenv(name); v && v[0] != '/') ::unsetenv(name);
  for (const char* name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
    const char* v = std::getenv(name);
    if (!v) continue;
    std::string kept;
    const std::string_view all(v);
    for (size_t at = 0; at <= all.size();) {
      size_t end = all.find(':', at);
      if (end == std::string_view::npos) end = all.size();
      const std::string_view entry = all.substr(at, end - at);
      // Empty entries are dropped along with relative ones: "/a::b:/c" becomes "/a:/c".
      if (!entry.empty() && entry[0] == '/') {
        if (!kept.empty()) kept += ':';
        kept += entry;
      }
      at = end + 1;
    }
    // all is a view of the environment's own text, so it must not be read once the variable has
    // been changed.
    if (kept.empty()) ::unsetenv(name);
    else if (kept != all) ::setenv(name, kept.c_str(), 1);
  }
}

std::string userDataFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }
std::string userConfigFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

}  // namespace platform
