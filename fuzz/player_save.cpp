// The player's save file after its cipher: one AMF value, read into the player record the way the
// game state reads its save.
#include <cstddef>
#include <cstdint>

#include "data/PlayerModel.h"
#include "fuzz/support/FuzzSupport.h"
#include "net/amf/OrnAMFCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::prepareEngine();
    fuzzing::InputScope scope;
    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    if (!codec->appendBytes(data, static_cast<uint32_t>(size))) return 0;
    orn::OrnASObject* tree = codec->getASObject();
    orn::PlayerModel* player = orn::PlayerModel::fromSaveTree(tree);
    // A player read back is written again on the next save.
    if (player) player->generateASObject();
    return 0;
}
