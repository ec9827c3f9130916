/*
 * Turns a configuration object into the compressed, enciphered bytes it travels as, and back.
 * Encoding wraps the body in an AMF message, serialises it, deflates it and enciphers the result;
 * decoding undoes those steps in reverse, checking the AMF version before the codec sees the data.
 * Both directions report trouble through one helper, which logs the reason and also hands it to
 * the caller if asked. No state is kept between calls, so both sides must simply use the same key.
 */
#include "data/ConfigPacket.h"

#include <zlib.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "net/amf/OrnAMFCodec.h"
#include "net/amf/OrnAMFMessage.h"
#include "net/amf/OrnASObject.h"

namespace ConfigPacket {

namespace {

static_assert(kMaxInflatedSize == 16u * 1024u * 1024u, "the refusal below names the limit");

// Returns false in every case, so a bool function can report and leave in a single statement;
// error may be null, and then the reason only reaches the log.
bool fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    engine::log(engine::LogLevel::Error, "config packet: %s", reason);
    return false;
}

// Inflates a zlib stream, refusing to grow past the limit.
bool inflateBounded(const unsigned char* data, std::size_t length, std::string& out, std::string* error) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return fail(error, "cannot start inflating");
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(length);
    // The first buffer is a guess of four times the input plus 1 KiB, capped at the limit: 10,000
    // bytes in give 41,024 out, doubled to 82,048 if that fills up.
    out.assign(std::min<std::size_t>(length * 4 + 1024, kMaxInflatedSize), '\0');
    for (;;) {
        // Growing only when the buffer is full means inflate has room to write on each pass. A
        // full buffer at the limit is refused before inflate can report the end of the stream.
        if (stream.total_out == out.size()) {
            if (out.size() >= kMaxInflatedSize) {
                inflateEnd(&stream);
                return fail(error, "inflates past 16 MiB");
            }
            out.resize(std::min(out.size() * 2, kMaxInflatedSize));
        }
        // Recomputed on each pass because resize may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef*>(&out[stream.total_out]);
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        const int status = inflate(&stream, Z_NO_FLUSH);
        // Bytes left in the input after the end of the stream are ignored.
        if (status == Z_STREAM_END) break;
        // Z_BUF_ERROR with room left: the input ended before the stream did.
        if (status == Z_OK || (status == Z_BUF_ERROR && stream.avail_out == 0)) continue;
        inflateEnd(&stream);
        return fail(error, "does not inflate");
    }
    const std::size_t produced = stream.total_out;
    inflateEnd(&stream);
    // Cuts off the unused zero-filled tail, so the size of out is the packet's true length.
    out.resize(produced);
    return true;
}

}  // namespace

std::string encode(const orn::OrnASObject* body, const xxtea::Key& key, std::string* error) {
    orn::OrnAMFMessage* message = orn::OrnAMFMessage::create();
    message->setVersion(3);
    message->addBody(
        orn::OrnAMFMessageBody::messageBodyWithTarget("null", "/1", const_cast<orn::OrnASObject*>(body)));
    engine::Retained<orn::OrnAMFCodec> codec(new orn::OrnAMFCodec());
    // The Retained holder has its own reference, so the one from new is given up here and the
    // codec dies with the holder. decode does the same.
    codec->release();
    if (!codec->inputMessage(message)) {
        fail(error, "the body cannot be written as AMF");
        return std::string();
    }
    // compressBound gives the worst case, so compress2 has enough room; it then overwrites
    // packedSize with the real length, to which the string is trimmed.
    uLongf packedSize = compressBound(codec->length());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, codec->data(), codec->length(),
                  Z_BEST_COMPRESSION) != Z_OK) {
        fail(error, "cannot compress");
        return std::string();
    }
    packed.resize(packedSize);
    xxtea::encipherBytes(&packed[0], packed.size(), key);
    return packed;
}

orn::OrnASObject* decode(const std::string& bytes, const xxtea::Key& key, std::string* error) {
    if (bytes.size() < 8) {
        fail(error, "shorter than 8 bytes");
        return nullptr;
    }
    // Deciphering works in place, so it needs a copy of the caller's constant bytes.
    std::string plain = bytes;
    xxtea::decipherBytes(&plain[0], plain.size(), key);
    std::string packet;
    if (!inflateBounded(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), packet, error))
        return nullptr;
    // An AMF packet opens with its version as a big-endian 16-bit number, so version 3 is the
    // bytes 0 and 3.
    if (packet.size() < 2 || static_cast<unsigned char>(packet[0]) != 0 ||
        static_cast<unsigned char>(packet[1]) != 3) {
        fail(error, "not an AMF packet of version 3");
        return nullptr;
    }
    engine::Retained<orn::OrnAMFCodec> codec(new orn::OrnAMFCodec());
    codec->release();
    if (!codec->appendBytes(packet.data(), static_cast<uint32_t>(packet.size()))) {
        fail(error, "too large for the codec");
        return nullptr;
    }
    orn::OrnAMFMessage* message = codec->outputMessage();
    orn::OrnAMFMessageBody* body = message ? (*message)[0] : nullptr;
    if (!body || !body->getValue()) {
        fail(error, "the AMF packet does not decode to a body");
        return nullptr;
    }
    orn::OrnASObject* value = body->getValue();
    // The extra reference goes to the autorelease pool, which keeps the value alive for the caller
    // once the codec is gone.
    value->retain();
    value->autorelease();
    return value;
}

}  // namespace ConfigPacket
