// The ANI format through the game's reader: the model of small inline packages, the loading roads
// and caches, and cut or patched files, each failing cleanly.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TempDir.h"
#include "tests/ui/movieclip/MovieClipFixture.h"
#include "tools/anipack/AniSource.h"

using movieclip_test::MovieClipTest;
using testing_support::aniBytesFromSource;
using testing_support::stageFromBytes;
using testing_support::stageFromSource;

namespace {

// --- the model of small packages ---

struct ModelCase {
    // Shown by SCOPED_TRACE when a check inside the loop fails, so it should name the rule the
    // package demonstrates.
    const char* what;
    // Package source in the JSON form that stageFromSource encodes to ANI bytes and then loads
    // through the game's reader.
    const char* source;
    std::vector<const char*> dumpLines;  // lines the reader's model must show
};

// The order matters at the front: OldFilesCopyRawQuadsByteForByteAndReadNoEmbeddedSections takes
// entry 0 as its old file. Some expected numbers are derived. In the version 1 entry 0.5 returns
// as 0.500008, which is 32768 / 65535, and 0.25 as 0.250004, which is 16384 / 65535, while the z
// values 3, 6, 9 and 12 come back as 0. In the box entry the corners span x 0 to 10 and y 0 to
// -10, so the centre is 5,-5, and the scale is 10 / 20 = 0.5, taken from the event's width and not
// from its height of 8.
const ModelCase kModels[] = {
    {"old file: head 24 is version 0 at 24 fps with raw quads",
     R"({"version": 0, "events": [{"name": "E", "data": "d"}],
         "clips": [{"name": "a", "refs": [{"frame": 0, "event": 0}],
                    "frames": [[{"vertices": [[1,2,3,0.1,0.2],[4,5,6,0.3,0.4],[7,8,9,0.5,0.6],[10,11,12,0.7,0.8]],
                                 "mcolor": [1,2,3,4], "acolor": [5,6,7,8]}]]}]})",
     {"version 0", "frameRate 24", "event 0 \"E\" data \"d\" length 1 size -1x-1", "  frame 0 event 0",
      "  quad 0 [1 2 3 m1,2,3,4 a5,6,7,8 0.1 0.2] [4 5 6 m1,2,3,4 a5,6,7,8 0.3 0.4] [7 8 9 m1,2,3,4 a5,6,7,8 "
      "0.5 0.6] "
      "[10 11 12 m1,2,3,4 a5,6,7,8 0.7 0.8]",
      "texture none"}},
    {"version 1: frame rate, compact quads, no sizes or placement",
     R"({"version": 1, "frameRate": 30, "events": [{"name": "E", "width": 9, "height": 9}],
         "clips": [{"name": "a", "refs": [{"frame": 0, "event": 0}],
                    "frames": [[{"vertices": [[1,2,3,0,1],[4,5,6,1,0],[7,8,9,0.5,0.25],[10,11,12,1,1]],
                                 "mcolor": [10,20,30,40], "acolor": [50,60,70,80]}]]}]})",
     {"version 1", "frameRate 30", "event 0 \"E\" data \"\" length 0 size -1x-1", "  frame 0 event 0",
      "  quad 0 [1 2 0 m10,20,30,40 a50,60,70,80 0 1] [4 5 0 m10,20,30,40 a50,60,70,80 1 0] "
      "[7 8 0 m10,20,30,40 a50,60,70,80 0.500008 0.250004] [10 11 0 m10,20,30,40 a50,60,70,80 1 1]"}},
    {"version 2: a continuing event keys on its first data word",
     R"({"version": 2, "events": [{"name": "EVENT_CONTINUE:shine", "data": "left right"}], "clips": []})",
     {"version 2", "event 0 \"shine\" data \"left right\" length 10 size 0x0 continuing \"shine@@@@left\""}},
    {"version 2: a box gives centre, scale and rotation",
     R"({"version": 2, "events": [{"name": "P", "width": 20, "height": 8}],
         "clips": [{"name": "a", "refs": [{"frame": 1, "event": "P", "box": [0,0, 0,-10, 10,0, 10,-10]}],
                    "frames": [[], []]}]})",
     {"  itemStart 0 0 0", "  frame 1 event 0 placement 20x8 centre 5,-5 scale 0.5 rotation 360"}},
    {"an event narrower than 1 carries no placement",
     R"({"version": 2, "events": [{"name": "P", "width": 0, "height": 8}],
         "clips": [{"name": "a", "refs": [{"frame": 0, "event": 0, "box": [0,0, 0,-10, 10,0, 10,-10]}],
                    "frames": [[]]}]})",
     {"  frame 0 event 0"}},
    {"a later clip of the same name replaces the earlier",
     R"({"version": 2, "clips": [{"name": "a", "frames": [[]]}, {"name": "a", "frames": [[], [], []]}]})",
     {"clip \"a\" frames 3 quads 0"}},
};

// Checks each package through the text dump of the loaded stage, so a new case needs only a source
// and the lines it must produce. Lines that are not listed are not checked, and the order of the
// listed ones is not either.
TEST_F(MovieClipTest, SmallPackagesLoadIntoTheirModel) {
    for (const ModelCase& c : kModels) {
        SCOPED_TRACE(c.what);
        QFXMovieClipStage* stage = stageFromSource(c.source);
        ASSERT_NE(stage, nullptr);
        const std::string dump = anipack::dumpStage(*stage);
        // The added newline makes a match run to the end of its line. That is how "  frame 0 event
        // 0" proves that no placement follows the event, since a ref with a placement continues on
        // the same line. The start of the line stays open.
        for (const char* line : c.dumpLines)
            EXPECT_NE(dump.find(std::string(line) + "\n"), std::string::npos) << "missing: " << line << "\n"
                                                                              << dump;
    }
}

// An old quad is stored as it lies in memory: four corners of three floats, eight colour bytes and
// two floats, so 4 * (12 + 8 + 8) = 112 bytes. The loaded quad can therefore be compared with the
// file by memcmp.
TEST_F(MovieClipTest, OldFilesCopyRawQuadsByteForByteAndReadNoEmbeddedSections) {
    auto bytes = aniBytesFromSource(kModels[0].source);
    // The single quad is the last thing in an old file, so it starts 112 bytes before the end.
    // This must be computed before the trailer is added, and it is kept as an offset because the
    // insert may reallocate the bytes.
    const std::size_t quadAt = bytes.size() - 112;
    // Whatever follows an old file's clips is not read as files or a texture.
    const char trailer[] = "\x01\x00\x02\x00ab\xff\xff\xff\x7f";
    // The -1 leaves out the zero that ends the string literal.
    bytes.insert(bytes.end(), trailer, trailer + sizeof trailer - 1);
    QFXMovieClipStage* stage = stageFromBytes(bytes);
    ASSERT_NE(stage, nullptr);
    const QFXMovieClip* clip = stage->getMovieClipByName("a");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(std::memcmp(clip->getQuad(0, 0), bytes.data() + quadAt, 112), 0);
    EXPECT_TRUE(stage->getMemFileNames().empty());
    EXPECT_EQ(stage->getTexture(), nullptr);
}

// Three frames of two quads give the flat indices 0 to 5. Indices outside a frame or the clip must
// answer null or 0, never a quad of the neighbouring frame.
TEST_F(MovieClipTest, ClipQueriesStayInsideTheClip) {
    QFXMovieClipStage* stage = stageFromSource(movieclip_test::framesSource(3, 10, "[]", "[]", 2));
    ASSERT_NE(stage, nullptr);
    const QFXMovieClip* clip = stage->getMovieClipByName("c");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(stage->getMovieClipByName("absent"), nullptr);
    EXPECT_EQ(stage->getEvent(0), nullptr);
    EXPECT_EQ(clip->getFrameCount(), 3);
    EXPECT_EQ(clip->getTotalQuad(), 6);
    EXPECT_EQ(clip->getItemCount(2), 2);
    EXPECT_EQ(clip->getItemCount(3), 0);
    EXPECT_EQ(clip->getItemCount(-1), 0);
    // Frame 2 starts at flat index 4, so its item 1 is quad 5, and both overloads must give the
    // same pointer.
    EXPECT_EQ(clip->getQuad(2, 1), clip->getQuad(5));
    // Item 2 of the last frame would be flat index 6. The check on the frame's own item count has
    // to refuse it.
    EXPECT_EQ(clip->getQuad(2, 2), nullptr);
    EXPECT_EQ(clip->getQuad(3, 0), nullptr);
    EXPECT_EQ(clip->getQuad(6), nullptr);
    EXPECT_EQ(clip->getQuad(-1), nullptr);
    EXPECT_EQ(clip->getEvent(1), nullptr);
    EXPECT_EQ(stage->getMovieClipInstances().size(), 0u);
}

// --- roads and caches ---

const char* kAtlasSource = R"({"version": 2, "frameRate": 10,
    "atlas": {"width": 2, "height": 2, "pictures": [{"name": "p", "lines": [
        "colour r ff0000ff", "colour g 00ff00ff", "colour b 0000ffff", "colour w ffffffff",
        "pixels", "rg", "bw"]}]},
    "texture": {"mode": "embedded", "name": "%NAME%"},
    "files": [{"name": "fx.pyro", "text": "particles"}],
    "events": [{"name": "E", "width": 4, "height": 4}],
    "clips": [{"name": "clipA", "refs": [{"frame": 0, "event": 0, "box": [0,0,0,0,0,0,0,0]}],
               "frames": [[{"picture": "p"}], [{"picture": "p"}]]}]})";

// Fills in the texture's name, which decides both the decoder and the cache key. The 6 is the
// length of "%NAME%". The placeholder must stay in the template, because replace() throws
// std::out_of_range when find() gives npos.
std::string atlasSource(const std::string& textureName) {
    std::string source = kAtlasSource;
    source.replace(source.find("%NAME%"), 6, textureName);
    return source;
}

// Builds the animation and the picture from one source, then packs them in different combinations.
// The complete zip must load, and each incomplete one must give null instead of a stage without
// its picture or clips.
TEST_F(MovieClipTest, ZipPackagesNeedATextureAndAnAnimation) {
    testing_support::TempDir dir;
    anipack::Package package;
    std::string error;
    ASSERT_TRUE(anipack::parseSource(atlasSource("texture.png"), "", package, error)) << error;
    std::vector<uint8_t> ani, png;
    ASSERT_TRUE(anipack::encodeAni(package, false, ani, error));
    ASSERT_TRUE(anipack::encodeAtlas(package, png, error));
    // Writes a zip into the temporary directory and answers its full path, so that a call can sit
    // directly inside createWithZipFile.
    auto writeZip = [&](const std::string& name, const std::vector<anipack::File>& entries) {
        auto bytes = anipack::encodeZip(entries);
        dir.write(name, std::string(bytes.begin(), bytes.end()));
        return dir.file(name);
    };

    QFXMovieClipStage* stage = QFXMovieClipStage::createWithZipFile(
        writeZip("whole.zip", {{"animation.ani", ani}, {"texture.png", png}}));
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(stage->getTexture(), nullptr);
    EXPECT_EQ(stage->getTexture()->getPixelsWide(), 2);
    EXPECT_NE(stage->getMovieClipByName("clipA"), nullptr);
    EXPECT_NE(stage->getMemFile("fx.pyro"), nullptr);
    // The zip's picture is kept in the engine's own texture cache under the full path of the zip,
    // unlike an embedded texture, which goes to QFXMemTextureCache under path@name.
    EXPECT_EQ(stage->getTexture(), engine::TextureCache::getInstance().textureForKey(dir.file("whole.zip")));

    EXPECT_EQ(QFXMovieClipStage::createWithZipFile(writeZip("bare.zip", {{"animation.ani", ani}})), nullptr);
    EXPECT_TRUE(logs().mentions("texture is NULL"));
    // Without this, a message of the previous zip could satisfy the next check.
    logs().clear();
    // An entry that exists but holds no bytes counts as absent and is reported as a missing
    // animation.ani.
    EXPECT_EQ(QFXMovieClipStage::createWithZipFile(
                  writeZip("empty.zip", {{"animation.ani", {}}, {"texture.png", png}})),
              nullptr);
    EXPECT_TRUE(logs().mentions("no animation.ani"));
    EXPECT_EQ(QFXMovieClipStage::createWithZipFile(writeZip("noani.zip", {{"texture.png", png}})), nullptr);
    EXPECT_EQ(QFXMovieClipStage::createWithZipFile(dir.file("missing.zip")), nullptr);
    // The zip that is not on disk must also be recorded by FileUtils as unloadable, besides giving
    // null.
    EXPECT_FALSE(engine::FileUtils::getInstance().getUnloadableFiles().empty());
}

// The caches key embedded data by the package's path, an @ and the entry's name. Two stages of
// /pkg/a.ani therefore share one file and one texture, while identical bytes under /pkg/b.ani get
// their own.
TEST_F(MovieClipTest, StagesOfOnePathShareEmbeddedFilesAndTexture) {
    const auto bytes = aniBytesFromSource(atlasSource("atlas.png"));
    // Retained keeps each stage alive over drainPool(), so the resets further down decide when a
    // stage goes.
    engine::Retained<QFXMovieClipStage> first(stageFromBytes(bytes, "/pkg/a.ani"));
    engine::Retained<QFXMovieClipStage> second(stageFromBytes(bytes, "/pkg/a.ani"));
    engine::Retained<QFXMovieClipStage> other(stageFromBytes(bytes, "/pkg/b.ani"));
    ASSERT_TRUE(first && second && other);
    EXPECT_EQ(first->getTexture(), second->getTexture());
    EXPECT_NE(first->getTexture(), other->getTexture());
    EXPECT_TRUE(first->isTextureShared() && first->isTextureFromCache());
    EXPECT_EQ(first->getMemFile("fx.pyro"), second->getMemFile("fx.pyro"));
    EXPECT_EQ(first->getMemFile("fx.pyro")->getKey(), "/pkg/a.ani@fx.pyro");
    // The data is read with its explicit length of 9, the length of "particles", so the check does
    // not depend on a terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first->getMemFile("fx.pyro")->getData()), 9),
              "particles");
    EXPECT_EQ(QFXMemTextureCache::keyForTexture(first->getTexture()), "/pkg/a.ani@atlas.png");
    // Three stages but two paths, with one embedded file and one texture for each path.
    EXPECT_EQ(QFXMemFileCache::size(), 2u);
    EXPECT_EQ(QFXMemTextureCache::size(), 2u);
    // Drops the references still waiting in the pool. Otherwise the resets would not be the last
    // releases and the caches would still hold entries at the end.
    drainPool();
    first.reset();
    // The entries of /pkg/a.ani stay, because the second stage still uses them.
    EXPECT_EQ(QFXMemTextureCache::size(), 2u);
    second.reset();
    other.reset();
    // With the last stage of each path gone, its entries leave both caches by themselves.
    EXPECT_EQ(QFXMemFileCache::size(), 0u);
    EXPECT_EQ(QFXMemTextureCache::size(), 0u);
}

// The extension is matched without regard to case, so ATLAS.PNG decodes. The same source under the
// name skin.webp gives a stage with clips but no texture: a decoding failure, unlike broken file
// structure, does not refuse the package.
TEST_F(MovieClipTest, TheEmbeddedTexturesNamePicksTheDecoder) {
    QFXMovieClipStage* upper = stageFromSource(atlasSource("ATLAS.PNG"), "/pkg/upper.ani");
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(upper->getTexture(), nullptr);

    QFXMovieClipStage* webp = stageFromSource(atlasSource("skin.webp"), "/pkg/webp.ani");
    ASSERT_NE(webp, nullptr) << "an undecodable texture leaves a stage that draws nothing";
    EXPECT_EQ(webp->getTexture(), nullptr);
    EXPECT_TRUE(logs().mentions("unsupported image format"));
    EXPECT_NE(webp->getMovieClipByName("clipA"), nullptr);
}

// Ending exactly after the embedded files is accepted as having no texture. Ending one byte later,
// in the middle of the hasTexture value, is an error and is among the prefixes of
// CutOrPatchedFilesFailCleanly.
TEST_F(MovieClipTest, AFileEndingBeforeHasTextureHasNone) {
    auto bytes = aniBytesFromSource(atlasSource("atlas.png"), false);
    bytes.resize(bytes.size() - 2);  // the u16 "hasTexture" 0
    QFXMovieClipStage* stage = stageFromBytes(bytes);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->getTexture(), nullptr);
    EXPECT_NE(stage->getMemFile("fx.pyro"), nullptr);
}

// The file on disk is 1 pixel wide and the embedded atlas 2, so the width tells which of them the
// stage took.
TEST_F(MovieClipTest, ANamedTextureThatFailsFallsBackToTheEmbeddedOne) {
    testing_support::TempDir dir;
    const auto bytes = aniBytesFromSource(atlasSource("atlas.png"));
    dir.write("pack.ani", std::string(bytes.begin(), bytes.end()));
    const auto png = testing_support::makePngRgba(1, 1, {1, 2, 3, 255});
    dir.write("pack.png", std::string(png.begin(), png.end()));
    // The loaders below are given bare names, which resolve only through this search path.
    engine::FileUtils::getInstance().addSearchPath(dir.path());

    QFXMovieClipStage* paired = QFXMovieClipStage::createWithANIFileAndTextureFile("pack.ani", "pack.png");
    ASSERT_NE(paired, nullptr);
    ASSERT_NE(paired->getTexture(), nullptr);
    EXPECT_EQ(paired->getTexture()->getPixelsWide(), 1) << "the caller's texture wins";
    // The flag speaks of the cache of embedded textures, which a texture named by the caller does
    // not come from.
    EXPECT_FALSE(paired->isTextureFromCache());

    QFXMovieClipStage* fallback = QFXMovieClipStage::createWithANIFileAndTextureFile("pack.ani", "gone.png");
    ASSERT_NE(fallback, nullptr);
    ASSERT_NE(fallback->getTexture(), nullptr);
    EXPECT_EQ(fallback->getTexture()->getPixelsWide(), 2);
    EXPECT_TRUE(logs().mentions("reading the embedded one"));

    QFXMovieClipStage* embedded = QFXMovieClipStage::createWithANIFile("pack.ani");
    ASSERT_NE(embedded, nullptr);
    // Both stages read the same pack.ani, so falling back and asking for the embedded texture
    // directly end at one shared texture.
    EXPECT_EQ(embedded->getTexture(), fallback->getTexture());
    // Only the texture has a fallback. A missing animation gives no stage at all.
    EXPECT_EQ(QFXMovieClipStage::createWithANIFile("nowhere.ani"), nullptr);
}

// --- bad input ---

class Patched {
public:
    // Takes its own copy of the bytes, so each case starts again from the whole file and patches
    // never add up. The setters overwrite in place and never change the length.
    explicit Patched(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    // Answers the offset of the first byte behind the first occurrence of the marker, which is
    // where the fields after a stored name begin. A missing marker fails the test but does not
    // stop it, and the offset then lies beyond the data.
    std::size_t after(const std::string& marker) const {
        auto at = std::search(bytes_.begin(), bytes_.end(), marker.begin(), marker.end());
        EXPECT_NE(at, bytes_.end()) << marker;
        return static_cast<std::size_t>(at - bytes_.begin()) + marker.size();
    }
    // Writes the low byte first: 65000 is 0xFDE8 and is stored as E8 FD. There is no bounds check,
    // so the offset must leave two bytes. Returning the object lets several patches be chained.
    Patched& u16(std::size_t at, int value) {
        bytes_[at] = static_cast<uint8_t>(value & 0xff);
        bytes_[at + 1] = static_cast<uint8_t>((value >> 8) & 0xff);
        return *this;
    }
    // Writes the low half and then the high half, so 1 << 30 becomes 00 00 00 40. Going through
    // uint32_t makes the shift of a negative value bring in zeros; -1 becomes four bytes of FF.
    Patched& i32(std::size_t at, int32_t value) {
        u16(at, value & 0xffff);
        return u16(at + 2, static_cast<int>((static_cast<uint32_t>(value) >> 16) & 0xffff));
    }
    // The reference points into this object. On a temporary Patched it is valid only until the end
    // of the full expression, long enough for emplace_back or stageFromBytes in the same
    // statement. Binding it to a named reference would leave it dangling.
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Runs every bad variant of one good package through the same checks: no stage, a logged reason,
// no objects left and both caches empty. Loading the whole file first shows that a later failure
// comes from the cut or the patch.
TEST_F(MovieClipTest, CutOrPatchedFilesFailCleanly) {
    const auto whole = aniBytesFromSource(atlasSource("atlas.png"));
    ASSERT_NE(stageFromBytes(whole), nullptr);
    drainPool();
    // Counted only after the good stage has been drained, so the cases are compared with a state
    // in which no stage is left.
    const long baseline = objectsCreatedSinceSetUp();

    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    // Every strict prefix, but the one that ends right before "hasTexture" (loaded above).
    const Patched base(whole);
    // Behind the file's name come its 4-byte length and the 9 bytes of "particles", so this is the
    // offset of hasTexture.
    const std::size_t texturePart = base.after(std::string("fx.pyro")) + 4 + 9;
    for (std::size_t n = 0; n < whole.size(); ++n)
        if (n != texturePart)
            cases.emplace_back("prefix " + std::to_string(n),
                               std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n)));
    // Offsets from here: refCount at 0, the ref at 2, frameCount at 38 and itemStart from 40. Two
    // frames have three itemStart values, normally 0, 1, 2 at 40, 42 and 44. The last one is the
    // clip's quad count.
    const std::size_t clip = base.after("clipA");  // refCount, 36-byte ref, frameCount, itemStart
    const std::size_t file = base.after("fx.pyro");
    const std::size_t texture = base.after("atlas.png");
    // The u16 at offset 2 is the frame rate and the one at offset 4 the number of events.
    cases.emplace_back("frame rate 0", Patched(whole).u16(2, 0).bytes());
    cases.emplace_back("event count beyond the data", Patched(whole).u16(4, 65535).bytes());
    cases.emplace_back("ref count beyond the data", Patched(whole).u16(clip, 65535).bytes());
    cases.emplace_back("frame count beyond the data", Patched(whole).u16(clip + 38, 65000).bytes());
    // Turns itemStart from 0, 1, 2 into 0, 2, 1, which would give the second frame -1 quads.
    cases.emplace_back("decreasing itemStart", Patched(whole).u16(clip + 42, 2).u16(clip + 44, 1).bytes());
    cases.emplace_back("quad count beyond the data", Patched(whole).u16(clip + 44, 60000).bytes());
    cases.emplace_back("file length -1", Patched(whole).i32(file, -1).bytes());
    cases.emplace_back("file length beyond the end", Patched(whole).i32(file, 1 << 30).bytes());
    cases.emplace_back("texture length -1", Patched(whole).i32(texture, -1).bytes());
    // The largest int32: adding it to a positive 32-bit offset would overflow, so this case also
    // covers how the reader compares the length with what is left.
    cases.emplace_back("texture length beyond the end", Patched(whole).i32(texture, 0x7fffffff).bytes());
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        logs().clear();
        EXPECT_EQ(stageFromBytes(bytes, "/pkg/bad.ani"), nullptr);
        EXPECT_TRUE(logs().mentions("movie clip /pkg/bad.ani: ")) << "the failure is logged";
        // Objects waiting in the pool would otherwise still be counted below.
        drainPool();
        EXPECT_EQ(objectsCreatedSinceSetUp(), baseline);
        // Matters most for the texture cases: fx.pyro comes before the texture, so a load that
        // fails there has already passed the embedded file and must let go of it.
        EXPECT_EQ(QFXMemFileCache::size(), 0u);
        EXPECT_EQ(QFXMemTextureCache::size(), 0u);
        // Stops at the first bad case, since there is one for nearly every byte of the file and
        // one mistake in the reader could fail hundreds of them.
        if (::testing::Test::HasFailure()) break;
    }
    // From here the exact reason is checked, where the loop asked only for the common prefix of
    // the message.
    logs().clear();
    EXPECT_EQ(stageFromBytes(Patched(whole).u16(2, 0).bytes(), "/pkg/bad.ani"), nullptr);
    EXPECT_TRUE(logs().mentions("frame rate 0"));
    EXPECT_EQ(stageFromBytes(Patched(whole).u16(clip + 42, 2).u16(clip + 44, 1).bytes(), "/pkg/bad.ani"),
              nullptr);
    EXPECT_TRUE(logs().mentions("itemStart of clip \"clipA\" decreases"));
    // Three bytes hold the head and half of the frame rate.
    EXPECT_EQ(stageFromBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + 3), "/pkg/bad.ani"),
              nullptr);
    EXPECT_TRUE(logs().mentions("truncated at frameRate"));
    // Twelve bytes hold the head, the frame rate and an event count of 1, which leaves 6 bytes,
    // too few for the event.
    EXPECT_EQ(stageFromBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + 12), "/pkg/bad.ani"),
              nullptr);
    EXPECT_TRUE(logs().mentions("events beyond the end of the data"));
}

// A ref that points outside the clip costs only that ref, while a bad count or a decreasing
// itemStart refuses the whole file.
TEST_F(MovieClipTest, ARefBeyondTheClipsFramesIsDroppedAndTheRestLoads) {
    const auto whole = aniBytesFromSource(atlasSource("atlas.png"));
    const std::size_t clip = Patched(whole).after("clipA");
    // The ref begins with its frame number. The clip has frames 0 and 1, so 7 is out of range, and
    // since no length changes, everything behind the ref still reads correctly.
    QFXMovieClipStage* stage = stageFromBytes(Patched(whole).u16(clip + 2, 7).bytes());
    ASSERT_NE(stage, nullptr);
    const QFXMovieClip* a = stage->getMovieClipByName("clipA");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getEvent(0), nullptr);
    EXPECT_EQ(a->getTotalQuad(), 2);
    EXPECT_NE(stage->getTexture(), nullptr);
    EXPECT_TRUE(logs().mentions("drops 1 event references"));
}

}  // namespace
