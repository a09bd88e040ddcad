/*
 * Turns digests, size totals and device/inode pairs into keys of a form plus 16 bytes; the form
 * keeps different kinds apart even where their bytes agree.
 */
#include "engine/ContentKeys.h"

#include "platform/FileFacts.h"
#include "platform/Hex.h"

namespace engine {

namespace detail {

Key uniqueKey() {
  Key k;
  // The digest stays zero, so two such keys are equal under operator==; check comparable() before
  // taking equality as a match.
  k.form = KeyForm::Unique;
  return k;
}

Key digestKey(KeyForm form, const platform::Md5Digest& digest) {
  Key k;
  k.form = form;
  k.digest = digest;
  return k;
}

Key textKey(KeyForm form, std::string_view text) { return digestKey(form, platform::md5Of(text)); }

Key fileKey(const platform::Md5Digest& digest) { return digestKey(KeyForm::File, digest); }

Key sizeKeyOf(const platform::ContentSize& sum, std::string_view extension) {
  if (!sum.complete) return uniqueKey();
  // 120 bytes with ".txt" digests "120.txt"; sizeKey must build the same text.
  std::string text = std::to_string(static_cast<int64_t>(sum.bytes));
  text.append(extension);
  return textKey(KeyForm::Size, text);
}

Key inodeKey(uint64_t device, uint64_t inode) {
  Key k;
  k.form = KeyForm::Inode;
  // Two 8-byte halves fill the digest exactly, so distinct pairs never collide.
  std::memcpy(k.digest.data(), &device, 8);
  std::memcpy(k.digest.data() + 8, &inode, 8);
  return k;
}

std::string keyText(const Key& k) {
  // Indexed by the form's value, so the order must follow KeyForm.
  static const char* const forms[] = {"none", "file:", "inode:", "size:", "folder:", "unique"};
  std::string out = forms[static_cast<int>(k.form)];
  if (!k.comparable()) return out;
  return out + platform::hexText(k.digest.data(), k.digest.size());
}

}  // namespace detail

std::string md5(std::string_view text) { return platform::md5Hex(text); }

std::string sizeKey(int64_t bytes, std::string_view extension) {
  std::string text = std::to_string(bytes);
  text.append(extension);
  return md5(text);
}

}  // namespace engine
