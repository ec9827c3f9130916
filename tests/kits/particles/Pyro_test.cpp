/*
 * Drives the particle library through its public interface and checks what reaches a recording
 * device instead of a screen. Effect text goes from a string through a reader into a loaded file,
 * the file makes emitters, and stepping and rendering them leaves calls, vertex bytes and texture
 * pixels in the device for the assertions. The order matters: Init comes before textures are
 * created, a step is Advance then Place, and Render follows the steps. A table of malformed texts
 * at the end checks that loading throws with a message naming the problem.
 */
#include "kits/particles/Pyro.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RecordingDevice.h"

namespace {

using namespace PyroParticles;
using testing_support::RecordingDevice;

// The kit's own tests read through this plain reader; the game's reader is tested with the context.
class StringReader : public IPyroFileIO {
public:
    explicit StringReader(std::string bytes) : bytes_(std::move(bytes)) {}
    // Copies at most what is left and returns that number, so a read at the end gives 0. With 10
    // bytes held and 8 already read, a request for 4 returns 2.
    long Read(void* destination, long count) override {
        const long left = static_cast<long>(bytes_.size()) - position_;
        const long n = count < left ? count : left;
        std::memcpy(destination, bytes_.data() + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    long Write(const void*, long) override { return 0; }
    // Seeking is refused, so a load through this reader has to get the whole text by reading
    // forward.
    int Seek(long, int) override { return -1; }
    long Tell() override { return position_; }

private:
    std::string bytes_;
    long position_ = 0;
};

// Binary mode keeps line ends as they are stored. A file that can't be opened gives an empty
// string here, and the failure then shows up as an exception from the load.
std::string effectText(const std::string& name) {
    std::ifstream in(std::string(RILO_SOURCE_DIR) + "/tests/kits/particles/effects/" + name,
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The library goes back through its own destroy function, not through delete.
struct LibraryDeleter {
    void operator()(IPyroParticleLibrary* library) const { DestroyParticleLibrary(library); }
};
// One template serves files and emitters, as both are given up with Release. unique_ptr skips the
// deleter for null, so a failed CreateEmitter can be held as well.
struct Released {
    template <typename T>
    void operator()(T* object) const {
        object->Release();
    }
};
using LibraryPtr = std::unique_ptr<IPyroParticleLibrary, LibraryDeleter>;
using FilePtr = std::unique_ptr<IPyroFile, Released>;
using EmitterPtr = std::unique_ptr<IPyroParticleEmitter, Released>;

// A library drawing through a recording device, as the context sets one up.
struct Kit {
    // Declared before the library so that it is destroyed after it; the library keeps using the
    // device until Done. Files and emitters declared after a Kit in a test are released before
    // Done runs.
    RecordingDevice device;
    LibraryPtr library{CreateParticleLibrary(PYRO_SDK_VERSION, 0)};
    Kit() { library->Init(&device, 0); }
    ~Kit() { library->Done(); }
    // The reader lives only for this call, so the file has to take all it needs during
    // LoadPyroFile. CreateTextures needs the device given to Init.
    FilePtr load(const std::string& text) {
        StringReader reader(text);
        FilePtr file(library->LoadPyroFile(&reader));
        file->CreateTextures();
        return file;
    }
};

// Steps an emitter the way a node does: advance, then place, `steps` times from time 0.
void run(IPyroParticleEmitter* emitter, int steps, float step, float x = 0, float y = 0) {
    for (int i = 0; i < steps; ++i) {
        // Multiplying avoids the rounding error that a running sum would build up. The count
        // restarts with each call, so tests that call this with one step per frame pass time 0
        // every frame.
        const float t = static_cast<float>(i) * step;
        emitter->Advance(t, step);
        emitter->Place(t, step, x, y, 0, true);
    }
}

// memcpy reads the float without alignment or aliasing trouble. The caller must make sure that
// four bytes exist at the offset.
float floatAt(const std::vector<uint8_t>& bytes, size_t offset) {
    float value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TEST(ParticleLibrary, OnlyTheOneVersionAndAtMost16384QuadsACall) {
    LibraryPtr library(CreateParticleLibrary(65807, 0));
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->GetMaxRenderQuads(), 16384);
    // A version one lower is refused with an exception, not with a null pointer.
    EXPECT_THROW(CreateParticleLibrary(65806, 0), CPyroException);
}

TEST(ParticleLibrary, ListsEmitterPrototypesInFileOrder) {
    Kit kit;
    FilePtr file = kit.load(effectText("finite.pyro"));
    ASSERT_EQ(file->GetNumEmitters(), 2);
    EXPECT_STREQ(file->GetEmitter(0)->GetName(), "burst-P:5,0;");
    EXPECT_STREQ(file->GetEmitter(1)->GetName(), "trail");
    // Indexes just past either end give null, and so does an unknown name; none of them throws.
    EXPECT_EQ(file->GetEmitter(2), nullptr);
    EXPECT_EQ(file->GetEmitter(-1), nullptr);
    EXPECT_EQ(file->CreateEmitter("missing"), nullptr);
    EXPECT_EQ(kit.device.liveTextures, 1);
    // Two emitters share one texture, and looking up prototypes makes no device call.
    EXPECT_EQ(kit.device.calls, std::vector<std::string>{"CreateTexture 16x16"});
}

TEST(ParticleLibrary, ReadsTheWholeFileInOneLoadAndRefusesMoreThanTheLimit) {
    Kit kit;
    // The text is valid and the filler is only comments, so size alone can cause the refusal. The
    // loop stops at the first length above 262144, the number the message must contain.
    std::string text = "pyro 1\ntexture square 4\n";
    while (text.size() <= 256 * 1024) text += "# filler comment line to pass the size limit of one file\n";
    StringReader reader(text);
    try {
        kit.library->LoadPyroFile(&reader);
        FAIL() << "an oversized file loaded";
    } catch (const CPyroException& e) {
        EXPECT_NE(std::string(e.what()).find("262144"), std::string::npos) << e.what();
    }
}

TEST(ParticleLibrary, RendersInTheDocumentedOrderWithTheFileBlend) {
    Kit kit;
    FilePtr file = kit.load(effectText("looping.pyro"));
    EmitterPtr emitter(file->CreateEmitter("snow"));
    ASSERT_NE(emitter, nullptr);
    // Drops the texture creation recorded by the load, so that the list below holds only what
    // rendering does.
    kit.device.clear();
    emitter->Render();
    EXPECT_TRUE(kit.device.calls.empty()) << "nothing alive, nothing drawn";
    run(emitter.get(), 10, 0.02f);
    ASSERT_TRUE(emitter->HasParticles());
    emitter->Render();
    // A quad is four vertices of 24 bytes, hence 96.
    const long quads = static_cast<long>(kit.device.vertexBytes.size() / 96);
    ASSERT_GT(quads, 0);
    // The vertex buffer is created by the first render that has something to draw, which is why it
    // heads this list although the emitter was rendered once before.
    const std::vector<std::string> expected = {"CreateVertexBuffer2 16384 24 65545",
                                               "SetRenderState 0 1",
                                               "SetBlendFunc 4 1",
                                               "SetTexture 0 1",
                                               "CopyBufferSubData 0 " + std::to_string(quads * 96),
                                               "RenderQuads2 0 " + std::to_string(quads)};
    EXPECT_EQ(kit.device.calls, expected);

    // The render with a count draws the same quads.
    const std::vector<uint8_t> plain = kit.device.vertexBytes;
    kit.device.clear();
    emitter->RenderWithCount(3, 1);
    EXPECT_EQ(kit.device.vertexBytes, plain);
}

TEST(ParticleLibrary, SameCallsGiveByteIdenticalVerticesAndResetStartsOver) {
    auto record = [](Kit& kit, IPyroParticleEmitter* emitter) {
        kit.device.clear();
        for (int frame = 0; frame < 30; ++frame) {
            // The emitter moves one unit in x per frame, so the comparison covers emission from
            // changing positions too.
            run(emitter, 1, 0.02f, static_cast<float>(frame), 3.0f);
            emitter->Render();
        }
        return kit.device.vertexBytes;
    };
    Kit a, b;
    FilePtr fileA = a.load(effectText("finite.pyro"));
    FilePtr fileB = b.load(effectText("finite.pyro"));
    EmitterPtr first(fileA->CreateEmitter("burst-P:5,0;"));
    // The second emitter comes from a separate library, file and device, so equal bytes show that
    // the result depends on no state shared between them or left from the first run.
    EmitterPtr second(fileB->CreateEmitter("burst-P:5,0;"));
    const std::vector<uint8_t> once = record(a, first.get());
    ASSERT_FALSE(once.empty());
    EXPECT_EQ(record(b, second.get()), once);
    // The emitter has 30 frames behind it here. Matching the first recording again means that
    // Reset restores everything that shapes the output, beyond removing live particles.
    first->Reset();
    EXPECT_FALSE(first->HasParticles());
    EXPECT_EQ(record(a, first.get()), once);
}

TEST(ParticleLibrary, LibrariesOnSeveralThreadsGiveTheSameVertices) {
    const std::string text = effectText("looping.pyro");
    // Each run builds its own Kit and writes to its own vector; only the text is shared, and it is
    // just read. Assertions wait until both threads are joined.
    auto work = [&text](std::vector<uint8_t>* out) {
        Kit kit;
        FilePtr file = kit.load(text);
        EmitterPtr emitter(file->CreateEmitter("snow"));
        for (int frame = 0; frame < 50; ++frame) {
            run(emitter.get(), 1, 0.02f);
            emitter->Render();
        }
        *out = kit.device.vertexBytes;
    };
    std::vector<uint8_t> one, two, three;
    std::thread t1(work, &one), t2(work, &two);
    work(&three);
    t1.join();
    t2.join();
    ASSERT_FALSE(three.empty());
    EXPECT_EQ(one, three);
    EXPECT_EQ(two, three);
}

TEST(ParticleLibrary, ParticlesMoveAgeAndDieAsTheFileSays) {
    Kit kit;
    FilePtr file = kit.load(
        "pyro 1\ntexture square 2\nemitter e\n burst 1\n life 0.1 0.1\n speed 100 100\n direction 0\n"
        " gravity 0 1000\n size 10 20\n color 0 0 0 0 200 100 50 250\nend\n");
    EmitterPtr emitter(file->CreateEmitter("e"));
    emitter->Advance(0, 0.01f);
    emitter->Place(0, 0.01f, 50, 60, 0, true);
    // The particle is drawn at age 0: Place creates it after Advance, so the 0.01 step doesn't age
    // or move it.
    emitter->Render();
    // A reference, so it shows the new bytes after the later clear and render.
    auto& v = kit.device.vertexBytes;
    ASSERT_EQ(v.size(), 96u);
    // Born at the emitter, 10 points wide: top-left corner first, y downwards.
    EXPECT_FLOAT_EQ(floatAt(v, 0), 45);
    EXPECT_FLOAT_EQ(floatAt(v, 4), 55);
    // Offset 48 is the third vertex, 2 * 24; x and y are its first two floats.
    EXPECT_FLOAT_EQ(floatAt(v, 48), 55);  // bottom-right
    EXPECT_FLOAT_EQ(floatAt(v, 52), 65);
    EXPECT_EQ(v[12], 0);
    kit.device.clear();
    emitter->Advance(0.01f, 0.05f);  // half its life: half-way in size and colour, moved and falling
    emitter->Render();
    ASSERT_EQ(v.size(), 96u);
    const float half = 7.5f;  // (10 + (20 - 10) / 2) / 2
    EXPECT_FLOAT_EQ(floatAt(v, 0), 50 + 100 * 0.05f - half);
    // Gravity changes the speed before the move: 1000 * 0.05 gives 50, and 50 * 0.05 gives 2.5
    // down. The exact formula with one half would give 1.25 and fail here.
    EXPECT_FLOAT_EQ(floatAt(v, 4), 60 + 1000 * 0.05f * 0.05f - half);
    // Colour bytes start at offset 12 in the file's order. Half-way from 0 to 200, 100 and 250
    // gives 100, 50 and 125.
    EXPECT_EQ(v[12], 100);
    EXPECT_EQ(v[13], 50);
    EXPECT_EQ(v[15], 125);
    // Brings the age to 0.1, exactly its life, so a particle is dead on reaching its life, not
    // only after passing it.
    emitter->Advance(0.06f, 0.05f);
    EXPECT_FALSE(emitter->HasParticles());
}

TEST(ParticleLibrary, EmissionStopsAfterItsTimeAndPlaceWithoutEmitOnlyMoves) {
    Kit kit;
    FilePtr file = kit.load("pyro 1\ntexture square 2\nemitter e\n rate 80\n time 0.25\n life 10 10\nend\n");
    EmitterPtr emitter(file->CreateEmitter("e"));
    // At 80 a second a step of 0.0125 emits one particle. The 50 steps run to 0.625 s, well past
    // the 0.25 s limit, and a life of 10 keeps all 20 alive to be counted.
    run(emitter.get(), 50, 0.0125f);
    emitter->Render();
    EXPECT_EQ(kit.device.quadsRendered, 20);  // 0.25 s at 80 a second
    EmitterPtr quiet(file->CreateEmitter("e"));
    // With emission on, this half second would bring 40 particles.
    quiet->Place(0, 0.5f, 0, 0, 0, false);
    EXPECT_FALSE(quiet->HasParticles());
}

TEST(ParticleLibrary, AtMost4096LiveParticlesPerEmitter) {
    Kit kit;
    FilePtr file =
        kit.load("pyro 1\ntexture square 2\nemitter e\n burst 4096\n rate 100000\n life 100 100\nend\n");
    EmitterPtr emitter(file->CreateEmitter("e"));
    // The burst alone fills the limit, and the rate asks for 2000 more per step. Nothing dies
    // within a life of 100, so the surplus has to be dropped.
    run(emitter.get(), 3, 0.02f);
    emitter->Render();
    EXPECT_EQ(kit.device.quadsRendered, 4096);
}

TEST(ParticleLibrary, ARefusedTextureThrowsAndLeavesNoTextureBehind) {
    RecordingDevice device;
    LibraryPtr library(CreateParticleLibrary(PYRO_SDK_VERSION, 0));
    library->Init(&device, 0);
    StringReader reader("pyro 1\ntexture disc 8\ntexture ring 8\n");
    FilePtr file(library->LoadPyroFile(&reader));
    file->CreateTextures();
    EXPECT_EQ(device.liveTextures, 2);
    file->DestroyTextures();
    EXPECT_EQ(device.liveTextures, 0);
    file->RestoreTextures();
    EXPECT_EQ(device.liveTextures, 2);
    device.refuseTextures = true;
    // Two textures are live when this call fails, and none may remain: the earlier ones are given
    // up as well.
    EXPECT_THROW(file->CreateTextures(), CPyroException);
    EXPECT_EQ(device.liveTextures, 0);
    library->Done();
}

TEST(ParticleLibrary, AnEmitterMayOutliveItsReleasedFile) {
    Kit kit;
    FilePtr file = kit.load(effectText("looping.pyro"));
    EmitterPtr emitter(file->CreateEmitter("snow"));
    // Releases the file before the emitter's first step, so the emitter must keep what it needs
    // from it by itself.
    file.reset();
    run(emitter.get(), 5, 0.02f);
    emitter->Render();
    EXPECT_GT(kit.device.quadsRendered, 0);
}

TEST(ParticleLibrary, TexturesAreStraightRgbaShapes) {
    Kit kit;
    FilePtr file = kit.load(
        "pyro 1\ntexture disc 8 10 20 30 200\ntexture square 2\ntexture softdisc 8\ntexture ring 8\n");
    ASSERT_EQ(kit.device.texturePixels.size(), 4u);
    auto pixel = [&](int texture, int size, int x, int y) {
        const auto& p = kit.device.texturePixels[static_cast<size_t>(texture)];
        // Rows of four-byte pixels: (4, 4) in a texture 8 wide starts at byte (4 * 8 + 4) * 4 =
        // 144.
        const size_t at = (static_cast<size_t>(y) * size + x) * 4;
        return std::vector<int>{p[at], p[at + 1], p[at + 2], p[at + 3]};
    };
    EXPECT_EQ(pixel(0, 8, 4, 4), (std::vector<int>{10, 20, 30, 200}));  // colour kept straight
    // Outside the disc only alpha falls to 0; the colour stays, so it isn't multiplied by alpha.
    EXPECT_EQ(pixel(0, 8, 0, 0), (std::vector<int>{10, 20, 30, 0}));
    EXPECT_EQ(pixel(1, 2, 0, 0), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_GT(pixel(2, 8, 4, 4)[3], 200);
    EXPECT_LT(pixel(2, 8, 0, 4)[3], 80);
    EXPECT_EQ(pixel(3, 8, 4, 4)[3], 0);  // the ring's hole
    EXPECT_EQ(pixel(3, 8, 0, 4)[3], 255);
}

struct BadFile {
    const char* label;
    std::string text;
    const char* message;  // a fragment of the exception's text
};

// GoogleTest finds this by argument lookup and prints the label for a failing case instead of the
// struct's raw bytes.
void PrintTo(const BadFile& bad, std::ostream* out) {
    *out << bad.label;
}

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, ThrowWithTheLineAndLeaveNothing) {
    const BadFile& bad = GetParam();
    // No Init here: parsing needs no device, and these texts must fail before textures are made.
    LibraryPtr library(CreateParticleLibrary(PYRO_SDK_VERSION, 0));
    StringReader reader(bad.text);
    try {
        IPyroFile* file = library->LoadPyroFile(&reader);
        // Reached only if a bad text loads; the release keeps that failure from also leaking the
        // file.
        file->Release();
        FAIL() << bad.label << " loaded";
    } catch (const CPyroException& e) {
        EXPECT_NE(std::string(e.what()).find(bad.message), std::string::npos) << e.what();
    }
}

std::string manyEmitters(int count) {
    std::string text = "pyro 1\ntexture square 1\n";
    for (int i = 0; i < count; ++i) text += "emitter e" + std::to_string(i) + "\nend\n";
    return text;
}

// An unclosed block is reported at the line that opened it. Texture numbers start at 0, so
// "texture 1" is missing when one is declared. The long line has 1025 characters and fails even as
// a comment. The NUL case passes its length, 23, because a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Kit, BadFiles,
    ::testing::Values(
        BadFile{"empty", "", "line 1: the first line must be \"pyro 1\""},
        BadFile{"wrong first line", "pyro 2\n", "line 1: the first line"},
        BadFile{"cut block", "pyro 1\ntexture disc 4\nemitter a\n rate 3\n",
                "line 3: emitter \"a\" has no \"end\""},
        BadFile{"nested block", "pyro 1\nemitter a\nemitter b\nend\n", "line 3:"},
        BadFile{"end outside", "pyro 1\nend\n", "line 2: \"end\" outside"},
        BadFile{"unknown key", "pyro 1\ntexture disc 4\nemitter a\n sped 3\nend\n",
                "line 4: unknown emitter key \"sped\""},
        BadFile{"not a number", "pyro 1\ntexture disc 4\nemitter a\n rate 3x\nend\n",
                "line 4: \"3x\" is not a number"},
        BadFile{"not finite", "pyro 1\ntexture disc 4\nemitter a\n rate inf\nend\n", "line 4:"},
        BadFile{"value count", "pyro 1\ntexture disc 4\nemitter a\n life 1\nend\n",
                "line 4: \"life\" takes 2"},
        BadFile{"blend outside the table", "pyro 1\ntexture disc 4\nemitter a\n blend 4 9\nend\n",
                "line 4: \"9\" is out of range"},
        BadFile{"life below its minimum", "pyro 1\ntexture disc 4\nemitter a\n life 2 1\nend\n", "line 4:"},
        BadFile{"33 emitters", manyEmitters(33), "line 67: more than 32 emitters"},
        BadFile{"9 textures",
                "pyro 1\n" +
                    [] {
                        std::string t;
                        for (int i = 0; i < 9; ++i) t += "texture disc 4\n";
                        return t;
                    }(),
                "line 10: more than 8 textures"},
        BadFile{"texture too large", "pyro 1\ntexture disc 257\n", "line 2: \"257\" is out of range"},
        BadFile{"unknown shape", "pyro 1\ntexture star 8\n", "line 2: unknown texture shape"},
        BadFile{"missing texture", "pyro 1\ntexture disc 4\nemitter a\n texture 1\nend\n", "no texture 1"},
        BadFile{"long line", "pyro 1\n#" + std::string(1024, 'x') + "\n", "line 2: line longer than 1024"},
        BadFile{"NUL byte", std::string("pyro 1\ntexture disc 4\0\n", 23), "line 2: NUL"}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
        // Test names may hold only letters, digits and underscores, so "33 emitters" becomes
        // "33_emitters". Labels must still differ after this, as names have to be unique within
        // the suite.
        std::string name = info.param.label;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
