/*
 * Tests the share-link codec: encodeShareLink compresses game text into a '#g=' fragment, and
 * decodeShareLink returns the text or a ShareLinkError with a message for the user. textOf and
 * errorOf unwrap the result variant and record a test failure when it holds the other alternative.
 * linkOfBytes and rawDeflate build links apart from the encoder, as raw DEFLATE in a URL-safe
 * base64 without padding. The decoder is thus checked against streams it did not produce: other
 * compression levels, corrupt input, and a tiny link that inflates far past the size limit.
 */
#include "game/share_link.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace quorvel::game {
namespace {

// The message for any payload made of valid characters that is not a complete DEFLATE stream of
// valid UTF-8 text.
constexpr std::string_view kDamaged = "Il link è danneggiato o troncato.";
constexpr std::string_view kTooLarge = "Il link contiene una partita troppo grande.";

std::string textOf(const ShareLinkResult& result) {
  if (const auto* error = std::get_if<ShareLinkError>(&result)) {
    ADD_FAILURE() << "unexpected error: " << error->message;
    return {};
  }
  return std::get<std::string>(result);
}

std::string errorOf(const ShareLinkResult& result) {
  if (const auto* error = std::get_if<ShareLinkError>(&result)) return error->message;
  ADD_FAILURE() << "expected an error";
  return {};
}

// Builds a link from raw bytes, independently of the encoder under test.
std::string linkOfBytes(const std::string& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out = "#g=";
  unsigned buffer = 0;
  int bits = 0;
  for (unsigned char byte : bytes) {
    // Each byte enters the accumulator eight bits at a time, and whenever six or more bits are
    // held, the top six become one character.
    buffer = buffer << 8 | byte;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += kAlphabet[(buffer >> bits) & 63];
    }
  }
  // Leftover bits are left-aligned into one last character padded with zeros, and no '=' follows.
  // For example, two bytes (16 bits) give two full characters and a third carrying four bits.
  if (bits > 0) out += kAlphabet[(buffer << (6 - bits)) & 63];
  return out;
}

std::string rawDeflate(const std::string& text, int level = Z_BEST_COMPRESSION) {
  z_stream stream{};
  // A negative window size asks zlib for raw DEFLATE with no header or checksum, the form the
  // links carry.
  EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives an output size large enough for a single Z_FINISH call to finish the
  // stream.
  std::string out(deflateBound(&stream, text.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

constexpr std::string_view kGame =
    "[Event \"Partita casuale\"]\n[Site \"Quorvel GUI\"]\n[White \"Bianco è forte\"]\n[Result \"1-0\"]\n\n"
    "1. e4 {[%clk 0:05:00] Apertura} 1... e5 (1... c5 2. Nf3) 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n";

TEST(ShareLink, RoundTripKeepsTheTextAndUsesOnlyTheUrlSafeAlphabet) {
  // The empty text is included, so an empty game must also encode to a valid link and decode back
  // to empty.
  for (std::string_view text : {kGame, std::string_view("[Result \"*\"]\n\n*\n"), std::string_view("")}) {
    const std::string link = textOf(encodeShareLink(text));
    ASSERT_TRUE(isShareHash(link));
    EXPECT_EQ(link.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 3),
              std::string::npos);
    EXPECT_EQ(textOf(decodeShareLink(link)), text);
  }
}

TEST(ShareLink, RecognisesOnlyTheGamePrefix) {
  EXPECT_TRUE(isShareHash("#g="));
  EXPECT_TRUE(isShareHash("#g=abc"));
  EXPECT_FALSE(isShareHash("g=abc"));
  EXPECT_FALSE(isShareHash("#G=abc"));
  EXPECT_FALSE(isShareHash(""));
}

TEST(ShareLink, ReadsAnyValidRawDeflateStream) {
  const std::string text(kGame);
  // Level 0 and level 1 produce different block types from the encoder's own; the decoder must
  // accept both.
  EXPECT_EQ(textOf(decodeShareLink(linkOfBytes(rawDeflate(text, 0)))), text);  // stored blocks
  EXPECT_EQ(textOf(decodeShareLink(linkOfBytes(rawDeflate(text, 1)))), text);
}

TEST(ShareLink, RefusesBrokenLinksWithTheirMessages) {
  // valid keeps the '#g=' prefix; payload drops it, to test a bare payload and to build cut or
  // extended variants.
  const std::string valid = textOf(encodeShareLink(kGame));
  const std::string payload = valid.substr(3);
  struct Case {
    std::string fragment;
    std::string_view message;
  };
  // The messages separate a missing or wrong prefix, an empty payload, characters outside the
  // alphabet (including '+', '/', '=' padding, percent escapes and spaces), and data that does not
  // decode to a complete stream of valid UTF-8.
  const std::vector<Case> cases = {
      {"", "Il link non contiene una partita."},
      {"#x=abc", "Il link non contiene una partita."},
      {payload, "Il link non contiene una partita."},
      {"#g=", "Il link non contiene dati: è stato copiato per intero?"},
      {"#g=" + payload + "+", "Il link contiene caratteri non validi."},
      {"#g=ab/c", "Il link contiene caratteri non validi."},
      {valid + "==", "Il link contiene caratteri non validi."},
      {"#g=ab%20", "Il link contiene caratteri non validi."},
      {"#g=ab cd", "Il link contiene caratteri non validi."},
      {"#g=" + payload.substr(0, 5), kDamaged},                       // 5 characters: remainder 1
      {"#g=" + payload.substr(0, payload.size() / 2), kDamaged},      // cut in the middle
      {valid + "AAAA", kDamaged},                                     // bytes after the stream
      {"#g=____", kDamaged},                                          // not a DEFLATE stream
      {linkOfBytes(rawDeflate("\xC3\x28 invalid")), kDamaged},        // bad UTF-8
      {linkOfBytes(rawDeflate("\xED\xA0\x80 surrogate")), kDamaged},  // encoded surrogate
      {linkOfBytes(rawDeflate("\xC0\xAF overlong")), kDamaged},       // overlong slash
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf(decodeShareLink(c.fragment)), c.message) << "fragment: " << c.fragment;
  }
}

TEST(ShareLink, SizeLimitIsOneMillionBytesOfText) {
  // The limit is inclusive: exactly one million bytes decode, and one more is refused as too
  // large.
  EXPECT_EQ(textOf(decodeShareLink(linkOfBytes(rawDeflate(std::string(1'000'000, 'a'))))).size(), 1'000'000u);
  EXPECT_EQ(errorOf(decodeShareLink(linkOfBytes(rawDeflate(std::string(1'000'001, 'a'))))), kTooLarge);
}

TEST(ShareLink, ZipBombStopsAtTheLimitQuickly) {
  // 64 MB of zeros squeezed into a link of about a hundred kilobytes.
  z_stream stream{};
  ASSERT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
  const std::string zeros(1 << 20, '\0');
  std::string compressed;
  std::vector<unsigned char> out(1 << 16);
  // Sixty-four chunks of 1 MiB of zeros go in, the last with Z_FINISH. The inner loop keeps
  // draining while deflate fills the whole buffer, since a full buffer may mean more output is
  // pending.
  for (int i = 0; i < 64; ++i) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = static_cast<uInt>(zeros.size());
    const int flush = i == 63 ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, flush);
      compressed.append(reinterpret_cast<char*>(out.data()), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  // The link stays small while its inflated size is far past the limit, so the decoder must stop
  // once output exceeds the limit instead of inflating everything.
  ASSERT_LT(compressed.size(), 2'000'000u);

  EXPECT_EQ(errorOf(decodeShareLink(linkOfBytes(compressed))), kTooLarge);
}

}  // namespace
}  // namespace quorvel::game
