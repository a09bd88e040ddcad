/*
 * Writes groups of copies as JSON or CSV text and reads the JSON form back. The JSON comes from
 * three calls in a fixed order, writeResultsHead, writeSelected and writeResultsEnd, which
 * together make one object. Reading goes from readResultsFile through parseResults to the strict
 * Parser, which gives a plain ResultsDocument or an error text; loadResults then compares that
 * document with the disk and builds groups from the copies that still fit. Writer and reader share
 * utf8SequenceLength, so path bytes that are not UTF-8 go out as escapes and come back as the same
 * bytes.
 */
#include "review/ResultsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <unordered_set>

#include "engine/Parallel.h"
#include "engine/ScanCore.h"
#include "platform/Hex.h"
#include "platform/Paths.h"
#include "platform/TypeClassifier.h"

namespace review {
namespace {

using platform::appendHexByte;

// UTF-8 bytes after the lead have the form 10xxxxxx, 80..BF.
bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Encodes one code point in one to four bytes: E9 is below 800, so it becomes C3 A9. There is no
// range check here; the string reader keeps surrogates out, and its largest pair gives 10FFFF.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b".
std::string csvField(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// A strict reader of the one schema; unknown members are read and skipped so
// later versions may add fields.
class Parser {
 public:
  // Keeps a view of the text and a reference to the limits, so both must outlive the parser.
  // Position, counters and first error are never reset: one parser reads one document.
  Parser(std::string_view text, const ReadLimits& limits) : s_(text), limits_(limits) {}

  // Members may come in any order. Only "groups" is required; missing totals and a missing
  // selection keep the defaults of ResultsDocument. The error text is set only on failure.
  std::optional<ResultsDocument> document(std::string& error) {
    ResultsDocument doc;
    bool sawGroups = false;
    ws();
    if (!object([&](const std::string& key) {
          if (key == "groups") {
            sawGroups = true;
            return array([&] { return group(doc); });
          }
          if (key == "selected") return array([&] {
              std::string p;
              if (!path(p)) return false;
              doc.selected.push_back(std::move(p));
              return true;
            });
          if (key == "totalCount") return integer(doc.totals.totalCount);
          if (key == "totalDuplicateCount") return unsignedInteger(doc.totals.totalDuplicateCount);
          if (key == "wastedSpaceDuplicates") return unsignedInteger(doc.totals.wastedSpaceDuplicates);
          return skipValue();
        })) {
      // pos_ stays where reading stopped, so the message points near the offending byte.
      error = error_ + " (at byte " + std::to_string(pos_) + ")";
      return std::nullopt;
    }
    ws();
    // Without this check a second value or stray text after the closing brace would pass
    // unnoticed.
    if (pos_ != s_.size()) {
      error = "unexpected text after the document (at byte " + std::to_string(pos_) + ")";
      return std::nullopt;
    }
    if (!sawGroups) {
      error = "not a results file: it has no \"groups\" list";
      return std::nullopt;
    }
    return doc;
  }

 private:
  // Keeps the first reason, which is the innermost and most exact one; callers further out can
  // then call fail again without hiding it. Returns false so that it can end a condition.
  bool fail(const char* why) {
    if (error_.empty()) error_ = why;
    return false;
  }
  void ws() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t')) ++pos_;
  }
  // Skips white space first, and consumes the character only when it matches, so a caller can try
  // ',' and then fall back to the closing bracket.
  bool eat(char c) {
    ws();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // One budget for the whole document: each list element and each skipped value takes from it. Two
  // groups of three copies use 2 + 6 = 8. An element of a skipped list counts twice, once in array
  // and once in skipValue.
  bool count() { return ++items_ <= limits_.maxItems || fail("too many entries"); }

  // Counts the level down again on every way out of object and array, early failures included.
  struct Depth {
    explicit Depth(size_t& d) : d_(d) { ++d_; }
    ~Depth() { --d_; }
    size_t& d_;
  };

  // Calls member with each key, and member must consume the value, or the following ',' or '}' is
  // not found. Repeated keys are not refused; member simply runs again. A trailing comma fails,
  // because a string must follow it.
  template <typename Member>
  bool object(Member&& member) {
    Depth guard(depth_);
    if (depth_ > limits_.maxDepth) return fail("nested too deeply");
    if (!eat('{')) return fail("expected an object");
    if (eat('}')) return true;
    do {
      ws();
      std::string key;
      if (!string(key)) return false;
      if (!eat(':')) return fail("expected ':'");
      ws();
      if (!member(key)) return false;
    } while (eat(','));
    return eat('}') || fail("expected ',' or '}'");
  }

  // Calls element once per entry, after charging it to the item budget, so an endless list stops
  // before its next entry is stored. The element must consume its whole value.
  template <typename Element>
  bool array(Element&& element) {
    Depth guard(depth_);
    if (depth_ > limits_.maxDepth) return fail("nested too deeply");
    if (!eat('[')) return fail("expected a list");
    if (eat(']')) return true;
    do {
      ws();
      if (!count() || !element()) return false;
    } while (eat(','));
    return eat(']') || fail("expected ',' or ']'");
  }

  bool hex4(uint32_t& v) {
    // Checked once for all four digits, so the loop can read without looking at the end again.
    if (pos_ + 4 > s_.size()) return fail("cut-off \\u escape");
    v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = s_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<uint32_t>(c - 'A' + 10);
      else return fail("bad \\u escape");
    }
    return true;
  }

  // Reads a quoted string and appends its decoded bytes to out, which is not cleared first. No
  // white space is skipped here: the opening quote must be at pos_. The result may hold bytes that
  // are not UTF-8, but only when they were written as escapes.
  bool string(std::string& out) {
    if (pos_ >= s_.size() || s_[pos_] != '"') return fail("expected a string");
    ++pos_;
    auto plain = [](unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; };
    while (true) {
      if (pos_ >= s_.size()) return fail("unterminated string");
      const auto b = static_cast<unsigned char>(s_[pos_]);
      if (plain(b)) {
        // A run of plain characters (most of a path) in one append.
        size_t end = pos_ + 1;
        while (end < s_.size() && plain(static_cast<unsigned char>(s_[end]))) ++end;
        out.append(s_.substr(pos_, end - pos_));
        pos_ = end;
        continue;
      }
      if (b == '"') {
        ++pos_;
        return true;
      }
      if (b < 0x20) return fail("control character in a string");
      if (b >= 0x80) {
        // The bytes are checked but copied as they stand; a raw byte that belongs to no valid
        // sequence is refused, since the writer would have escaped it.
        const size_t len = utf8SequenceLength(s_.substr(pos_));
        if (len == 0) return fail("invalid UTF-8 in a string");
        out.append(s_.substr(pos_, len));
        pos_ += len;
        continue;
      }
      ++pos_;
      if (b != '\\') {
        out += static_cast<char>(b);
        continue;
      }
      if (pos_ >= s_.size()) return fail("unterminated string");
      const char e = s_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp;
          if (!hex4(cp)) return false;
          // Characters above FFFF come as two escapes, high half first. For D83D DE00 the sum is
          // 10000 + (3D << 10) + 200 = 1F600. A high half without a low one right behind it names
          // no character and is refused.
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low;
            if (pos_ + 2 > s_.size() || s_[pos_] != '\\' || s_[pos_ + 1] != 'u') return fail("lone high surrogate");
            pos_ += 2;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("lone high surrogate");
            appendUtf8(out, 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00));
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            // An escaped byte that is not UTF-8; only 80..FF are ever written so.
            if (cp < 0xDC80) return fail("lone low surrogate");
            // The low byte is the path's own byte: DCE9 gives back E9. This undoes the escape
            // appendJsonString uses for bytes outside UTF-8.
            out += static_cast<char>(cp & 0xFF);
          } else {
            appendUtf8(out, cp);
          }
          break;
        }
        default: return fail("bad escape in a string");
      }
    }
  }

  bool path(std::string& out) {
    if (!string(out)) return false;
    if (out.empty() || out[0] != '/') return fail("a path is not absolute");
    if (out.find('\0') != std::string::npos) return fail("a path holds a NUL byte");
    return true;
  }

  // Reads an optional minus and digits, nothing with a fraction or an exponent. The magnitude may
  // reach INT64_MAX for either sign, so the negation below cannot overflow.
  bool integer(int64_t& v) {
    ws();
    const size_t start = pos_;
    bool negative = false;
    if (pos_ < s_.size() && s_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    uint64_t n = 0;
    size_t digits = 0;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
      const auto d = static_cast<uint64_t>(s_[pos_] - '0');
      // Tested before multiplying, so n never wraps. With n = 922337203685477580 a next digit 7
      // just fits, while 8 lowers the bound to ...579 and fails.
      if (n > (static_cast<uint64_t>(INT64_MAX) - d) / 10) return fail("number out of range");
      n = n * 10 + d;
      ++pos_;
      ++digits;
    }
    if (digits == 0) {
      // Steps back over a lone minus so that the error names the start of the value.
      pos_ = start;
      return fail("expected a whole number");
    }
    // Without this, 12.5 would be taken as 12 and fail later with a less helpful message about a
    // missing comma.
    if (pos_ < s_.size() && (s_[pos_] == '.' || s_[pos_] == 'e' || s_[pos_] == 'E')) return fail("expected a whole number");
    v = negative ? -static_cast<int64_t>(n) : static_cast<int64_t>(n);
    return true;
  }
  // Goes through the signed reader, so the largest accepted count is INT64_MAX, not UINT64_MAX.
  bool unsignedInteger(uint64_t& v) {
    int64_t n;
    if (!integer(n)) return false;
    if (n < 0) return fail("negative count");
    v = static_cast<uint64_t>(n);
    return true;
  }

  // Compares only the word's own length. Anything stuck to it, as in "nullx", is left for the
  // caller, which then misses its ',' or closing bracket.
  bool literal(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return fail("unexpected value");
    pos_ += word.size();
    return true;
  }

  // Reads past a value of any type without keeping it. It recurses through object and array, so
  // unknown members obey the same depth and item limits as known ones.
  bool skipValue() {
    ws();
    if (pos_ >= s_.size()) return fail("unexpected end");
    if (!count()) return false;
    switch (s_[pos_]) {
      case '{': return object([&](const std::string&) { return skipValue(); });
      case '[': return array([&] { return skipValue(); });
      case '"': {
        std::string ignored;
        return string(ignored);
      }
      case 't': return literal("true");
      case 'f': return literal("false");
      case 'n': return literal("null");
      default: {
        // Any JSON number.
        const size_t start = pos_;
        while (pos_ < s_.size() && std::strchr("+-0123456789.eE", s_[pos_])) ++pos_;
        return pos_ > start || fail("unexpected value");
      }
    }
  }

  // Builds the group aside and adds it to the document only when it is complete. "size" and
  // "copies" are required; "kind" and "original" are not. The "matchedBy" member that appendGroup
  // writes is skipped as unknown, and loadResults sets that field itself.
  bool group(ResultsDocument& doc) {
    ResultsDocument::Group g;
    bool sawSize = false, sawCopies = false;
    const bool ok = object([&](const std::string& key) {
      if (key == "kind") {
        ws();
        // A null kind leaves g.kind unset, which later lets the facts on disk decide.
        if (s_.substr(pos_, 4) == "null") return literal("null");
        int64_t k;
        if (!integer(k)) return false;
        g.kind = k;
        return true;
      }
      if (key == "size") {
        sawSize = true;
        return integer(g.size) && (g.size >= 0 || fail("negative size"));
      }
      // Read as a plain string, without the absolute path rule that the copies must meet.
      if (key == "original") return string(g.original);
      if (key == "copies") {
        sawCopies = true;
        return array([&] {
          std::string p;
          if (!path(p)) return false;
          g.copies.push_back(std::move(p));
          return true;
        });
      }
      return skipValue();
    });
    if (!ok) return false;
    if (!sawSize || !sawCopies) return fail("a group lacks \"size\" or \"copies\"");
    doc.groups.push_back(std::move(g));
    return true;
  }

  std::string_view s_;
  const ReadLimits& limits_;
  size_t pos_ = 0;
  size_t depth_ = 0;
  size_t items_ = 0;
  std::string error_;
};

// Walks up from the parent, so a folder copy does not count as lying below itself. For /a/b/c it
// tries /a/b, then /a, then /. The comparisons with the previous path end the loop when deleting a
// component changes nothing.
bool liesBelowAny(const std::string& path, const std::set<std::string>& folders) {
  std::string at = platform::stringByDeletingLastPathComponent(path);
  while (!at.empty() && at != path) {
    if (folders.count(at)) return true;
    if (at == "/") break;
    const std::string up = platform::stringByDeletingLastPathComponent(at);
    if (up == at) break;
    at = up;
  }
  return false;
}

}  // namespace

// Length of the valid UTF-8 sequence at the start of s, or 0 when s is empty, cut off or
// malformed. The parser refuses on 0; the JSON writer escapes the single byte and tries again at
// the next.
size_t utf8SequenceLength(std::string_view s) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return 1;
  size_t len;
  uint32_t cp;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return 0;  // continuation byte, overlong lead C0/C1, or F5..FF
  }
  if (s.size() < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (!isContinuation(b)) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The lead byte alone does not exclude these: E0 80 80 decodes to 0, an overlong form, and ED A0
  // 80 to the surrogate D800.
  if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
  // F0 80 80 80 is overlong, and F4 90 80 80 decodes to 110000, just past the last code point.
  if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
  return len;
}

namespace {

// Where the first byte at or after `from` lies that JSON cannot take as it
// stands: a control byte, a non-ASCII one, '"' or '\\'. Eight bytes at a time;
// a flag can only be wrong above the first right one, whose place is exact.
size_t plainRunEnd(std::string_view s, size_t from) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  // Sets the high bit of each zero byte. XOR with a repeated character turns its matches into zero
  // bytes, so the same test finds quotes and backslashes. A borrow can flag bytes above a real
  // zero, never below the first.
  auto zeroBytes = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  size_t at = from;
  for (; at + 8 <= s.size(); at += 8) {
    uint64_t w;
    // Copied rather than read through a cast pointer, as the position need not be aligned.
    std::memcpy(&w, s.data() + at, 8);
    const uint64_t flags = (w & kHigh) | ((w - 0x20 * kOnes) & ~w & kHigh) | zeroBytes(w ^ ('"' * kOnes)) |
                           zeroBytes(w ^ ('\\' * kOnes));
    // On a little-endian load the lowest flag belongs to the earliest byte. In ab"cdefg the quote
    // sets bit 23, and 23 / 8 = 2 is its index.
    if (flags) return at + static_cast<size_t>(std::countr_zero(flags)) / 8;
  }
  // Handles the last up to seven bytes, for which a full word would read past the end.
  for (; at < s.size(); ++at) {
    const auto c = static_cast<unsigned char>(s[at]);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
  }
  return at;
}

// Alternates between copying plain runs and dealing with the one byte or sequence that stopped the
// run. Each pass moves i forward by at least one, so it ends for any bytes. The parser's string
// gives back the same bytes.
void appendJsonString(std::string& out, std::string_view s) {
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    // Most names need no escape: copy such a run at once.
    const size_t plain = plainRunEnd(s, i);
    if (plain != i) {
      out.append(s.data() + i, plain - i);
      i = plain;
      continue;
    }
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      switch (b) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
          if (b < 0x20) appendHexByte(out, "\\u00", b);
          else out += static_cast<char>(b);
      }
      ++i;
      continue;
    }
    const size_t len = utf8SequenceLength(s.substr(i));
    if (len == 0) {
      // A byte that fits no UTF-8 sequence is written as a lone low surrogate, DC00 plus the byte.
      // Valid text can't produce one, since utf8SequenceLength refuses encoded surrogates, so the
      // reader can tell the two apart.
      appendHexByte(out, "\\udc", b);
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  out += '"';
}

// Appends one group as an object on one line, without separator or line break; writeResultsHead
// puts those between groups.
void appendGroup(std::string& out, const engine::duplicates& g) {
  // An estimate that saves regrowing: a fixed part for keys and numbers, and per path 4 bytes for
  // two quotes and ", ". Escapes can exceed it, and then the string just grows.
  size_t room = 160 + g.original.size();
  for (const auto& c : g.listAll) room += c->urlFile.size() + 4;
  out.reserve(out.size() + room);
  out += "{\"kind\": ";
  out += g.type ? std::to_string(*g.type) : "null";
  out += ", \"size\": ";
  out += std::to_string(g.sizeFile);
  out += ", \"original\": ";
  appendJsonString(out, g.original);
  out += g.matchedBy == engine::MatchedBy::Content ? ", \"matchedBy\": \"content\"" : ", \"matchedBy\": \"size\"";
  out += ", \"copies\": [";
  for (size_t i = 0; i < g.listAll.size(); ++i) {
    if (i) out += ", ";
    appendJsonString(out, g.listAll[i]->urlFile);
  }
  out += "]}";
}

}  // namespace

std::string jsonString(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  appendJsonString(out, s);
  return out;
}

// The name used in the CSV's kind column. A number without a name here still shows as "Kind" and
// the number, so it is not lost.
std::string kindName(const std::optional<int64_t>& type) {
  if (!type) return "Unknown";
  switch (*type) {
    case engine::kKindFolder: return "Folder";
    case engine::kKindArchive: return "Archive";
    case engine::kKindText: return "Text";
    case engine::kKindPhoto: return "Photo";
    case engine::kKindMedia: return "Media";
    case engine::kKindOther: return "Other";
    default: return "Kind " + std::to_string(*type);
  }
}

// Leaves the object open after the totals: writeSelected may add its member, and writeResultsEnd
// must close it.
void writeResultsHead(const engine::GroupList& groups, const ResultTotals& totals, const TextSink& out) {
  out("{\"groups\": [");
  // A window of groups is put in words on a pool, piece by piece, and
  // written in order: a large result is never held whole as text, and the
  // window is a few pieces per thread, so that it adds little to the peak.
  constexpr size_t kPiece = 64;
  const unsigned threads = engine::detail::threadsFor(groups.size(), kPiece);
  // With 4 threads this is 2 * 4 * 64 = 512 groups, or 8 pieces, per window.
  const size_t window = 2 * threads * kPiece;
  // The calling thread writes the window before while the pool words the
  // next one, and only it calls out.
  std::vector<std::string> pieces, done;
  const engine::detail::PoolScope pool;  // the same threads for every window
  const std::thread::id caller = std::this_thread::get_id();
  // Text is written one round after it is made. When the groups run out, one more round with no
  // pieces writes the last window; the swap then leaves done empty and the loop ends.
  for (size_t from = 0; from < groups.size() || !done.empty();) {
    const size_t to = std::min(groups.size(), from + window);
    // Rounded up so that a short last piece counts: 130 groups make (130 + 63) / 64 = 3 pieces.
    pieces.resize((to - from + kPiece - 1) / kPiece);
    bool written = false;
    auto writeDone = [&] {
      written = true;
      for (const std::string& text : done) out(text);
    };
    engine::detail::parallelFor(pieces.size(), threads, [&](size_t p) {
      // The thread test comes first, so pool threads never touch written or done, which have no
      // lock. Each worker stores only into its own pieces[p].
      if (std::this_thread::get_id() == caller && !written) writeDone();
      // Made apart from the others: side by side in pieces, the texts'
      // heads shared cache lines, and each append fought over them.
      std::string text = std::move(pieces[p]);
      // Clearing the moved string instead of starting a new one lets it reuse the room of an
      // earlier window.
      text.clear();
      for (size_t i = from + p * kPiece; i < std::min(to, from + (p + 1) * kPiece); ++i) {
        // i counts over all groups, not within the piece, so only the very first group goes
        // without a comma.
        text += i == 0 ? "\n  " : ",\n  ";
        appendGroup(text, *groups[i]);
      }
      pieces[p] = std::move(text);
    });
    // The calling thread may have been given no piece; the earlier window must still go out before
    // the swap, or its text would be lost.
    if (!written) writeDone();
    done.swap(pieces);
    from = to;
  }
  out(groups.empty() ? "]" : "\n]");
  out(", \"totalCount\": " + std::to_string(totals.totalCount));
  out(", \"totalDuplicateCount\": " + std::to_string(totals.totalDuplicateCount));
  out(", \"wastedSpaceDuplicates\": " + std::to_string(totals.wastedSpaceDuplicates));
}

void writeSelected(const engine::CopyList& selected, const TextSink& out) {
  out(",\n\"selected\": [");
  for (size_t i = 0; i < selected.size(); ++i) {
    if (i) out(", ");
    out(jsonString(selected[i]->urlFile));
  }
  out("]");
}

void writeResultsEnd(const TextSink& out) { out("}\n"); }

// One row per copy, with groups numbered from 1 and lines ended by CRLF. The state goes by object
// identity, not by path: selected must hold the very objects in the groups' listAll, or they show
// as "kept".
void writeResultsCsv(const engine::GroupList& groups, const engine::CopyList& selected, const TextSink& out) {
  std::unordered_set<const engine::duplicateFile*> chosen;
  for (const auto& c : selected) chosen.insert(c.get());
  out("group,kind,size,path,state\r\n");
  size_t number = 0;
  std::string row;
  for (const auto& g : groups) {
    ++number;
    for (const auto& c : g->listAll) {
      row = std::to_string(number) + ',' + csvField(kindName(g->type)) + ',' + std::to_string(g->sizeFile) + ',' +
            csvField(c->urlFile) + ',' + (chosen.count(c.get()) ? "selected" : "kept") + "\r\n";
      out(row);
    }
  }
}

// The size is checked before any parsing. The document owns its strings, so text may go away after
// the return.
std::optional<ResultsDocument> parseResults(std::string_view text, std::string& error, const ReadLimits& limits) {
  if (text.size() > limits.maxBytes) {
    error = "the file is larger than " + std::to_string(limits.maxBytes) + " bytes";
    return std::nullopt;
  }
  return Parser(text, limits).document(error);
}

std::optional<ResultsDocument> readResultsFile(const std::string& path, std::string& error, const ReadLimits& limits) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  // Checked on the open descriptor, so the answer concerns the very file that is read below, even
  // if the path is replaced meanwhile.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "not a regular file";
    return std::nullopt;
  }
  // Refuses a large file before reading any of it.
  if (static_cast<uint64_t>(st.st_size) > limits.maxBytes) {
    ::close(fd);
    error = "the file is larger than " + std::to_string(limits.maxBytes) + " bytes";
    return std::nullopt;
  }
  std::string text;
  char buffer[1 << 16];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A signal interrupted the read before any data came; trying again loses nothing.
      if (errno == EINTR) continue;
      // Taken before the close, which may change errno.
      error = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // The file may grow while it is read.
    if (text.size() > limits.maxBytes) {
      ::close(fd);
      error = "the file is larger than " + std::to_string(limits.maxBytes) + " bytes";
      return std::nullopt;
    }
  }
  ::close(fd);
  return parseResults(text, error, limits);
}

// Works in three passes: look at each copy on disk in parallel, settle duplicates in document
// order, then build groups in parallel. Copies that are gone, changed in size or listed twice are
// dropped and counted, as are groups left with fewer than two.
LoadedResults loadResults(const ResultsDocument& doc, const platform::FactsSource& fs) {
  LoadedResults out;
  // Only this total is taken from the document; the other two are summed again from the groups
  // kept.
  out.totals.totalCount = doc.totals.totalCount;

  // Every copy looked at on disk (and a folder's total walked), side by side
  // on the pool: a large document is hundreds of thousands of deep paths.
  // What is kept is then decided here in the document's order.
  struct Looked {
    std::optional<platform::FileFacts> facts;
    bool fits = false;
  };
  // Running starts that lay all copies out in one flat list. Groups of 3, 0 and 2 copies give 0,
  // 3, 3, 5.
  std::vector<size_t> firstOf(doc.groups.size() + 1, 0);
  for (size_t gi = 0; gi < doc.groups.size(); ++gi) firstOf[gi + 1] = firstOf[gi] + doc.groups[gi].copies.size();
  std::vector<Looked> looked(firstOf.back());
  engine::detail::parallelForBlocks(looked.size(), 256, engine::detail::threadsFor(looked.size(), 256), [&](size_t k) {
    // Finds the group that holds flat index k. With starts 0, 3, 3, 5 and k = 3, the first start
    // above 3 is at index 3, less one is group 2; the empty group 1 is passed over.
    const size_t gi = static_cast<size_t>(std::upper_bound(firstOf.begin(), firstOf.end(), k) - firstOf.begin()) - 1;
    const auto& g = doc.groups[gi];
    const std::string& p = g.copies[k - firstOf[gi]];
    Looked& l = looked[k];
    l.facts = fs.facts(p);
    if (!l.facts) return;
    // Without a kind in the document, the item on disk decides. A folder's size is the total from
    // allocatedSizeOf, a file's is in its facts, and either must equal the group's size exactly.
    const bool folderGroup = g.kind == engine::kKindFolder || (!g.kind && l.facts->isFolderLike());
    if (folderGroup) l.fits = l.facts->isFolderLike() && static_cast<int64_t>(engine::allocatedSizeOf(p)) == g.size;
    else l.fits = l.facts->kind == platform::ItemKind::Regular && static_cast<int64_t>(l.facts->allocatedSize) == g.size;
  });

  // Copies are told apart by the item they are: one file listed twice (by two
  // paths, or in two groups) would let removal take what it thinks is another copy.
  std::set<std::pair<dev_t, ino_t>> seenItems;
  std::set<std::string> folderCopies;
  for (size_t gi = 0; gi < doc.groups.size(); ++gi)
    for (size_t k = firstOf[gi]; k < firstOf[gi + 1]; ++k) {
      Looked& l = looked[k];
      // Done on one thread in document order, so the first listing of an item always wins and the
      // result does not depend on pool timing. A second hard link to the same inode is dropped
      // too.
      if (l.fits) l.fits = seenItems.insert({l.facts->device, l.facts->inode}).second;
      if (!l.fits) {
        ++out.droppedCopies;
        continue;
      }
      if (l.facts->isFolderLike()) folderCopies.insert(doc.groups[gi].copies[k - firstOf[gi]]);
    }

  // Each group made from its kept copies, on the pool; something inside a
  // folder copy of another group goes with that folder. The type database
  // is asked first here: it binds helpers to the thread that first asks it.
  platform::classifyExtension("txt");
  std::vector<std::shared_ptr<engine::duplicates>> made(doc.groups.size());
  std::vector<size_t> belowFolders(doc.groups.size(), 0);
  engine::detail::parallelForBlocks(doc.groups.size(), 64, engine::detail::threadsFor(doc.groups.size(), 64), [&](size_t gi) {
    const auto& g = doc.groups[gi];
    // These three lists run in step, one entry per kept copy; a path skipped in one must be
    // skipped in all.
    std::vector<std::string> paths;
    std::vector<engine::FileIdentity> seen;
    std::vector<std::optional<double>> created;
    for (size_t k = firstOf[gi]; k < firstOf[gi + 1]; ++k) {
      if (!looked[k].fits) continue;
      const std::string& path = g.copies[k - firstOf[gi]];
      if (liesBelowAny(path, folderCopies)) {
        ++belowFolders[gi];
        continue;
      }
      paths.push_back(path);
      seen.push_back(engine::FileIdentity::of(*looked[k].facts));
      created.push_back(looked[k].facts->creationSeconds);
    }
    // One copy alone is no duplicate. made[gi] stays null, which the last loop counts as a dropped
    // group; the remaining copy is not added to droppedCopies.
    if (paths.size() < 2) return;
    // The group's kind is its original's from the facts just read, unless the document says.
    auto group = engine::duplicates::initWithURL(std::move(paths), g.size, seen, created, fs);
    if (g.kind) group->type = g.kind;
    // A file says nothing the scan proved: every method compares its copies first.
    group->matchedBy = engine::MatchedBy::Size;
    made[gi] = std::move(group);
  });

  // The document names the selection by path, but the result needs the new copy objects. Paths
  // that match no kept copy fall away silently, and the order follows the groups, not the
  // document.
  std::unordered_set<std::string> selectedPaths(doc.selected.begin(), doc.selected.end());
  for (size_t gi = 0; gi < doc.groups.size(); ++gi) {
    // Counted per group by the workers and added up only here, so no shared counter is needed.
    // This comes before the null test, as dropped groups count too.
    out.droppedCopies += belowFolders[gi];
    if (!made[gi]) {
      ++out.droppedGroups;
      continue;
    }
    auto& group = made[gi];
    for (const auto& c : group->listAll)
      if (selectedPaths.count(c->urlFile)) out.selected.push_back(c);
    out.totals.totalDuplicateCount += group->listAll.size();
    // Counts each entry of listAll: three copies of 4096 bytes add 12288.
    out.totals.wastedSpaceDuplicates += static_cast<uint64_t>(group->sizeFile) * group->listAll.size();
    out.groups.push_back(std::move(group));
  }
  return out;
}

}  // namespace review
