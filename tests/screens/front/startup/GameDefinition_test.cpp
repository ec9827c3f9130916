/*
 * Feeds plist text through the parser and then the checker, and looks at what survives. An
 * unusable document comes back as null, while one bad address or page costs only its own key and
 * leaves a log line naming that key. Most documents are built in memory from a fragment put at the
 * root or in the single server entry; the sample on disk stands for a complete one. The fixture
 * drops the settings and game data singletons around each test, so that an override or a loaded
 * definition does not reach the next.
 */
#include "screens/front/startup/GameDefinition.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/GameData.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/platform/PropertyList.h"
#include "engine/platform/UserDefault.h"
#include "tests/support/SaveDirFixture.h"

namespace {

using engine::Dictionary;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string readSample() {
    std::ifstream in(std::string(RILO_SOURCE_DIR) + "/assets/package/quastel_en.plist", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A null dictionary, an absent key and a value that is not a string all give the same marker, so a
// failed comparison prints readable text instead of dereferencing null.
std::string textOf(const Dictionary* dict, const std::string& key) {
    auto* value = dict ? dynamic_cast<engine::String*>(dict->objectForKey(key)) : nullptr;
    return value ? value->getString() : std::string("<absent>");
}

// The definition must not be null. A list or an entry of another type gives null, which textOf
// accepts.
Dictionary* server(Dictionary* definition, std::size_t index) {
    auto* list = dynamic_cast<engine::Array*>(definition->objectForKey("gameserver"));
    return list ? dynamic_cast<Dictionary*>(list->objectAtIndex(index)) : nullptr;
}

// A small definition with one value replaced.
std::string definitionWith(const std::string& top, const std::string& entry = std::string()) {
    // The first fragment lands at the root beside the server list, the second inside the only
    // server after its id. The rest is always acceptable, so a refusal can only come from the
    // fragment.
    return "<plist><dict>" + top + "<key>gameserver</key><array><dict><key>id</key><string>s1</string>" +
           entry + "</dict></array></dict></plist>";
}

class GameDefinitionTest : public testing_support::SaveDirTest {
protected:
    void SetUp() override {
        SaveDirTest::SetUp();
        engine::UserDefault::resetInstance();
        GameData::resetInstance();
    }
    void TearDown() override {
        // The reverse order of SetUp: both singletons go before the base fixture is taken down.
        GameData::resetInstance();
        engine::UserDefault::resetInstance();
        SaveDirTest::TearDown();
    }
};

TEST_F(GameDefinitionTest, TheSamplePassesWholeAndGivesTheLoopbackPages) {
    Dictionary* definition = game_definition::checked(engine::PropertyList::parse(readSample()));
    ASSERT_NE(definition, nullptr);
    // A non-null result alone would not show that the sample is intact, because single keys can be
    // dropped. The silent log does.
    EXPECT_FALSE(logs().mentions("refused"));
    EXPECT_EQ(textOf(server(definition, 0), "id"), "s1");
    EXPECT_EQ(textOf(server(definition, 1), "id"), "s2");
    GameData* game = GameData::getInstance();
    game->initWithDic(definition);
    game->initWithServerSelect(server(definition, 0));
    EXPECT_EQ(game->announcementPage, "http://127.0.0.1:8080/web/notice.html");
    EXPECT_EQ(game->manifestUrl, "http://127.0.0.1:8080/res/md5.txt");
    EXPECT_EQ(game->requestTimeout, 30);
}

TEST_F(GameDefinitionTest, UnusableFilesAreRefusedWhole) {
    const std::string sample = readSample();
    struct Case {
        const char* what;
        std::string text;
    };
    // Each row breaks one demand: a readable document, a dictionary at the root, and a server list
    // that is present, is an array, is not empty and starts with a dictionary.
    const Case cases[] = {
        {"cut off mid-dictionary", sample.substr(0, sample.size() / 2)},
        {"an array at the root", "<plist><array><string>x</string></array></plist>"},
        {"no gameserver", "<plist><dict><key>cdnurl</key><string>http://h/r</string></dict></plist>"},
        {"gameserver not an array", "<plist><dict><key>gameserver</key><string>s1</string></dict></plist>"},
        {"an empty server list", "<plist><dict><key>gameserver</key><array/></dict></plist>"},
        {"entry 0 not a dictionary",
         "<plist><dict><key>gameserver</key><array><string>s1</string></array></dict></plist>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game_definition::checked(engine::PropertyList::parse(c.text)), nullptr) << c.what;
    }
    // Reading from disk reports a missing file with the same null as unusable text, so a caller
    // needs one check only.
    EXPECT_EQ(game_definition::readChecked(data.file("missing.plist")), nullptr);
}

TEST_F(GameDefinitionTest, BadAddressesAndPagesAreLeftOutAndLoggedByKey) {
    // A row fills either the root fragment or the server fragment, and the inEntry flag must agree
    // with that choice, since it picks the dictionary that is searched for the key.
    struct Case {
        const char* what;
        std::string top, entry;
        const char* key;
        bool inEntry;
        bool kept;
    };
    const Case cases[] = {
        {"a file address", "<key>cdnurl</key><string>file:///etc</string>", "", "cdnurl", false, false},
        {"no host", "<key>storeurl</key><string>http:///x</string>", "", "storeurl", false, false},
        {"only a port", "<key>storeurl</key><string>https://:80/x</string>", "", "storeurl", false, false},
        {"white space", "<key>privacyurl</key><string>http://h/a b</string>", "", "privacyurl", false, false},
        {"https kept", "<key>cdnurl</key><string>https://cdn.example/res</string>", "", "cdnurl", false,
         true},
        {"a page with a scheme", "<key>vipUrl</key><string>javascript:alert(1)</string>", "", "vipUrl", false,
         false},
        {"an absolute page", "<key>vipUrl</key><string>/etc/passwd</string>", "", "vipUrl", false, false},
        {"a page climbing up", "<key>vipUrl</key><string>a/../../b.html</string>", "", "vipUrl", false,
         false},
        {"a full address as page", "<key>vipUrl</key><string>http://x/y</string>", "", "vipUrl", false,
         false},
        {"a page in a folder", "<key>vipUrl</key><string>pages/vip.html?x=1</string>", "", "vipUrl", false,
         true},
        {"a page of two dots in a name", "<key>vipUrl</key><string>a..b.html</string>", "", "vipUrl", false,
         true},
        {"a number as address", "<key>cdnurl</key><integer>5</integer>", "", "cdnurl", false, false},
        {"a server address", "", "<key>url</key><string>ftp://h/x</string>", "url", true, false},
        {"a web-view base", "", "<key>webviewurl</key><string>file:///w</string>", "webviewurl", true, false},
        {"a pay address", "", "<key>payNotifyUrl</key><string>http://h/p</string>", "payNotifyUrl", true,
         true},
    };
    for (const Case& c : cases) {
        // Several rows share a key, such as vipUrl. Without clearing, the refusal logged for one
        // row would count for a later row that keeps its value.
        logs().clear();
        Dictionary* definition =
            game_definition::checked(engine::PropertyList::parse(definitionWith(c.top, c.entry)));
        // A bad value never costs the whole definition, only its key.
        ASSERT_NE(definition, nullptr) << c.what;
        Dictionary* holder = c.inEntry ? server(definition, 0) : definition;
        EXPECT_EQ(holder->hasKey(c.key), c.kept) << c.what;
        EXPECT_EQ(logs().mentions(std::string("\"") + c.key + "\" refused"), !c.kept) << c.what;
    }
}

TEST_F(GameDefinitionTest, TheAddressIsABuildSettingWithASettingsOverride) {
    EXPECT_EQ(game_definition::definitionAddress(),
              "http://127.0.0.1:8080/1.7/quastel/prod/quastel_en.plist");
    // The override takes effect with no reset between the two reads, so the address must be looked
    // up on each call and not remembered from the first.
    engine::UserDefault::getInstance().setStringForKey(game_definition::kAddressSetting,
                                                       "http://h/defs/x.plist");
    EXPECT_EQ(game_definition::definitionAddress(), "http://h/defs/x.plist");
}

}  // namespace
