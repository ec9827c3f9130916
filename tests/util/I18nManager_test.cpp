/*
 * Checks how localised texts are parsed, looked up and used as format strings. The parser tests
 * feed bytes straight to parseStrings. The lookup tests write a strings file into the package and
 * go through the shared manager, which loads its table at a lookup and keeps it, so the order of
 * writing, looking up and resetting decides the result. The formatter tests build on those lookups
 * and show when the localised text, the filled default or the bare default is returned.
 */
#include "util/I18nManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/platform/UserDefault.h"
#include "tests/support/SaveDirFixture.h"

namespace {

using orn::I18nManager;

constexpr const char* kStringsFile = "var/i18/Localizable.strings";

class I18nTest : public testing_support::SaveDirTest {
protected:
    void SetUp() override {
        SaveDirTest::SetUp();
        // The manager and its table outlive a test, so without a reset the texts of one test would
        // answer the lookups of the next.
        I18nManager::resetForTesting();
    }
    void TearDown() override {
        I18nManager::resetForTesting();
        SaveDirTest::TearDown();
    }
    void writeStrings(const std::string& bytes) { package.write(kStringsFile, bytes); }
};

// ---- the strings-file parser ----

struct ParseCase {
    const char* name;
    std::string bytes;
    std::map<std::string, std::string> expected;
};

TEST(StringsParser, CutsEachLineAsTheFileFormatSays) {
    // A line is split at its first "=". The key part loses its first and last character, the value
    // part its first and its last two. In the spaced case the value part is a space, "Fine" in
    // quotes and a semicolon: the cuts take the space, the closing quote and the semicolon, and
    // the opening quote stays. A key part therefore needs two characters and a value part three;
    // shorter lines are skipped, and exactly three give an empty text.
    const ParseCase cases[] = {
        {"plain entry", "\"UI:Button:OK\"=\"Fine\";", {{"UI:Button:OK", "Fine"}}},
        // Spaces around "=" are not trimmed: the cuts take one character off each side as they are.
        {"spaces around equals", "\"UI:Button:OK\" = \"Fine\";", {{"UI:Button:OK\"", "\"Fine"}}},
        {"value holding equals", "\"a\"=\"x=y\";", {{"a", "x=y"}}},
        {"CRLF line ends", "\"a\"=\"1\";\r\n\"b\"=\"2\";\r\n", {{"a", "1"}, {"b", "2"}}},
        // A lone CR belongs to the line, so the value loses the semicolon instead of the quote.
        {"lone CR kept", "\"a\"=\"1\";\r", {{"a", "1\""}}},
        {"last line without feed", "\"a\"=\"1\";\n\"b\"=\"2\";", {{"a", "1"}, {"b", "2"}}},
        {"later duplicate wins", "\"a\"=\"old\";\n\"a\"=\"new\";\n", {{"a", "new"}}},
        {"comments and blanks skipped", "/* header */\n\n// note\n\"a\"=\"1\";\n", {{"a", "1"}}},
        {"too short for the cuts", "=\n\"a\"=\n\"b\"=\"\n\"=\"xyz\";\n\"ok\"=\"v\";\n", {{"ok", "v"}}},
        {"empty text kept", "\"a\"=\"\";", {{"a", ""}}},
        {"empty file", "", {}},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(I18nManager::parseStrings(c.bytes), c.expected) << c.name;
    }
}

// ---- lookups through the manager ----

TEST_F(I18nTest, LooksUpTextsOfTheDefaultFile) {
    // In these literals a doubled backslash puts one backslash into the file, so the second entry
    // holds a backslash and an n, which the lookup returns as a line break.
    writeStrings(
        "\"UI:Button:OK\"=\"Fine\";\n"
        "\"two:lines\"=\"first\\nsecond\";\n"
        "\"escaped\"=\"a\\\\nb\";\n"
        "\"empty\"=\"\";\n");
    EXPECT_EQ(getLocalizedString("UI:Button:OK", "确定"), "Fine");
    EXPECT_EQ(getLocalizedString(std::string("two:lines"), std::string("x")), "first\nsecond");
    // Backslash, backslash, n: the second backslash and the n make the line break.
    EXPECT_EQ(getLocalizedString("escaped", "x"), "a\\\nb");
    // An entry with empty text is treated like an absent one, so a translator cannot blank out a
    // text this way.
    EXPECT_EQ(getLocalizedString("empty", "默认"), "默认");
    EXPECT_EQ(getLocalizedString("absent", "默认"), "默认");
    EXPECT_EQ(getLocalizedString(nullptr, "默认"), "默认");
    // A null default becomes an empty string, so the result can be used without a check.
    EXPECT_EQ(getLocalizedString("absent", nullptr), "");
    EXPECT_TRUE(I18nManager::instance()->isLoaded());
}

TEST_F(I18nTest, WithoutTheFileEveryLookupGivesItsDefaultAndTriesAgain) {
    EXPECT_EQ(getLocalizedString("UI:Button:OK", "确定"), "确定");
    // A failed load is not remembered: the manager stays unloaded, and the next lookup finds the
    // file written in between.
    EXPECT_FALSE(I18nManager::instance()->isLoaded());
    writeStrings("\"UI:Button:OK\"=\"Fine\";\n");
    EXPECT_EQ(getLocalizedString("UI:Button:OK", "确定"), "Fine");
}

TEST_F(I18nTest, ATableOnceLoadedIsNotReadAgain) {
    writeStrings("\"k\"=\"one\";\n");
    EXPECT_EQ(getLocalizedString("k", "d"), "one");
    writeStrings("\"k\"=\"two\";\n");
    // The second write changes the file only; the table in memory still answers.
    EXPECT_EQ(getLocalizedString("k", "d"), "one");
}

TEST_F(I18nTest, TheStoredLanguageDoesNotChooseTheFile) {
    engine::UserDefault::getInstance().setIntegerForKey(I18nManager::kLanguageSetting, kLanguageJP);
    writeStrings("\"k\"=\"default file\";\n");
    package.write("var/i18/Localizable_JP.strings", "\"k\"=\"jp file\";\n");
    // The stored language is reported back, yet the text comes from the default file although a JP
    // file is present.
    EXPECT_EQ(I18nManager::instance()->getCurLanguage(), kLanguageJP);
    EXPECT_EQ(getLocalizedString("k", "d"), "default file");
}

TEST_F(I18nTest, SetCurLanguageStoresWithoutReloading) {
    writeStrings("\"k\"=\"text\";\n");
    I18nManager* manager = I18nManager::instance();
    // 11 lies outside the language table, so neither the current language nor the setting changes.
    // The fallback of -1 in the read below shows that nothing was stored.
    manager->setCurLanguage(11);
    EXPECT_EQ(manager->getCurLanguage(), kLanguageDefault);
    EXPECT_EQ(engine::UserDefault::getInstance().getIntegerForKey(I18nManager::kLanguageSetting, -1), -1);

    manager->setCurLanguage(kLanguageJP);
    EXPECT_EQ(manager->getCurLanguage(), kLanguageJP);
    // Flushed: a fresh settings store reads it back.
    engine::UserDefault::resetInstance();
    // The literal 3 pins the number that is saved for kLanguageJP. Renumbering the languages would
    // change the meaning of settings already on a device.
    EXPECT_EQ(engine::UserDefault::getInstance().getIntegerForKey(I18nManager::kLanguageSetting, -1), 3);
    EXPECT_EQ(getLocalizedString("k", "d"), "text");
}

TEST_F(I18nTest, SetLocalStringByKeyOnlyOnceLoaded) {
    I18nManager* manager = I18nManager::instance();
    // Nothing is loaded yet, so this text is dropped. The lookup below loads the table, and only
    // then does the same call take effect.
    manager->setLocalStringByKey("k", "early");
    writeStrings("\"other\"=\"x\";\n");
    EXPECT_EQ(getLocalizedString("k", "d"), "d");
    manager->setLocalStringByKey("k", "late");
    EXPECT_EQ(getLocalizedString("k", "d"), "late");
}

TEST(LanguageTable, NamesTenFiles) {
    EXPECT_STREQ(I18nManager::languageFile(kLanguageDefault), "var/i18/Localizable.strings");
    EXPECT_STREQ(I18nManager::languageFile(kLanguageCN), "var/i18/Localizable_CN.strings");
    EXPECT_STREQ(I18nManager::languageFile(kLanguagePU), "var/i18/Localizable_PU.strings");
    // 10 is just past the last entry; an index outside the table gives null, which a caller has to
    // check.
    EXPECT_EQ(I18nManager::languageFile(10), nullptr);
    EXPECT_EQ(I18nManager::languageFile(-1), nullptr);
}

// ---- the formatter ----

struct FormatCase {
    const char* localised;  // null: the key has no text
    std::string expected;
};

TEST_F(I18nTest, FormatterFillsTheLocalisedTextOnlyWhenItsConversionsMatch) {
    // The localised text is used only if its conversions ask for the same arguments as the
    // default's single %d. A width is allowed, so "%5d" gives three spaces and 30. Another kind,
    // another number of conversions, or a form the parser refuses gives "30 Diamonds" instead. A
    // "%%" takes no argument and does not count.
    const FormatCase cases[] = {
        {"%d 钻石", "30 钻石"},        {"钻石 %5d!", "钻石    30!"}, {"%s 钻石", "30 Diamonds"},
        {"%d %d 钻石", "30 Diamonds"}, {"%d%n", "30 Diamonds"},      {"%1$d 钻石", "30 Diamonds"},
        {"%*d 钻石", "30 Diamonds"},   {"%.*d 钻石", "30 Diamonds"}, {"%ld 钻石", "30 Diamonds"},
        {"%f 钻石", "30 Diamonds"},    {"%p 钻石", "30 Diamonds"},   {"%99999d 钻石", "30 Diamonds"},
        {"100%", "30 Diamonds"},       {"钻石", "30 Diamonds"},      {"%d 钻石 100%%", "30 钻石 100%"},
        {"", "30 Diamonds"},           {nullptr, "30 Diamonds"},
    };
    for (const FormatCase& c : cases) {
        // A loaded table is not read again, so each case needs a fresh manager to see its own
        // file.
        I18nManager::resetForTesting();
        // For the null case the file is written empty, so the key is absent.
        writeStrings(c.localised ? std::string("\"GoldGetNum\"=\"") + c.localised + "\";\n" : std::string());
        EXPECT_EQ(formatLocalized("GoldGetNum", "%d Diamonds", 30), c.expected)
            << (c.localised ? c.localised : "(none)");
    }
}

struct DefaultCase {
    const char* name;
    std::string result;
    std::string expected;
};

TEST_F(I18nTest, FormatterFillsTheDefaultWithEveryKindOfArgument) {
    // The file exists but has no entries, so each call below falls through to its default text.
    writeStrings("");
    // 12.25 is exact in binary and lies halfway between two results, so rounding to even gives
    // 12.2. An int may fill a long conversion, as 7 does for "%lld"; the next test shows that the
    // reverse is refused.
    const DefaultCase cases[] = {
        {"card name through %@", formatLocalized("absent", "获得 %@ 卡", "Fire Drake"), "获得 Fire Drake 卡"},
        {"std::string", formatLocalized("absent", "[%s]", std::string("x")), "[x]"},
        {"null text", formatLocalized("absent", "[%s]", static_cast<const char*>(nullptr)), "[]"},
        {"literal percent", formatLocalized("absent", "100%%"), "100%"},
        {"no arguments", formatLocalized("absent", "plain"), "plain"},
        {"double", formatLocalized("absent", "%.1f%%", 12.25), "12.2%"},
        {"float promoted", formatLocalized("absent", "%.2f", 0.5f), "0.50"},
        {"long", formatLocalized("absent", "%ld", 5000000000L), "5000000000"},
        {"int widened to long", formatLocalized("absent", "%lld", 7), "7"},
        {"unsigned hex", formatLocalized("absent", "%x", 255u), "ff"},
        {"char", formatLocalized("absent", "%c!", 'A'), "A!"},
        {"mixed", formatLocalized("absent", "%s: %d/%d", "HP", 3, 10), "HP: 3/10"},
        {"flags and width", formatLocalized("absent", "[%-4d|%+d|%04d]", 7, 7, 7), "[7   |+7|0007]"},
        {"long text grows past the small buffer", formatLocalized("absent", "%s", std::string(300, 'z')),
         std::string(300, 'z')},
    };
    for (const DefaultCase& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST_F(I18nTest, ArgumentsThatDoNotFitTheDefaultShowItUnfilledAndLog) {
    writeStrings("\"k\"=\"%s\";\n");
    // The default text decides whether the arguments fit. The localised "%s" would suit the "x" of
    // the third case, but the default asks for a number, so the default is returned with its
    // conversions unfilled.
    const DefaultCase cases[] = {
        {"too few", formatLocalized("k", "%d Diamonds"), "%d Diamonds"},
        {"too many", formatLocalized("k", "%d Diamonds", 1, 2), "%d Diamonds"},
        {"text for a number", formatLocalized("k", "%d Diamonds", "x"), "%d Diamonds"},
        {"number for a text", formatLocalized("k", "%s", 3), "%s"},
        {"double for an int", formatLocalized("k", "%d", 1.5), "%d"},
        {"long for an int", formatLocalized("k", "%d", 5000000000LL), "%d"},
        {"default with %n", formatLocalized("k", "%d%n", 1), "%d%n"},
    };
    for (const DefaultCase& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
    // The calls ran while the array was being built, and each must have logged exactly one error:
    // seven cases, seven lines.
    EXPECT_EQ(logs().lines(engine::LogLevel::Error).size(), std::size(cases));
    EXPECT_TRUE(logs().mentions("formatLocalized: the arguments do not fit the default text of k"));
}

TEST(ConversionKinds, ReadsFlagsWidthPrecisionLengthAndLetter) {
    using i18n_detail::ArgKind;
    std::vector<ArgKind> kinds;
    // Seven conversions give six kinds, because "%%" takes no argument. "%hhd" and "%c" count as
    // Int, since char arguments are promoted to int when passed; "%lu" and "%zu" share Long.
    ASSERT_TRUE(i18n_detail::conversionKinds("%-08.3f %hhd %lu %zu %@ %% %c", kinds));
    EXPECT_EQ(kinds, (std::vector<ArgKind>{ArgKind::Double, ArgKind::Int, ArgKind::Long, ArgKind::Long,
                                           ArgKind::String, ArgKind::Int}));
    // "%n" would write through a pointer, "*" takes an extra argument and "2$" reorders them. "%"
    // and "%5" end before their letter.
    for (const char* refused : {"%n", "%*d", "%.*f", "%2$s", "%Lf", "%ls", "%hf", "%", "%5", "%q", "%lc"})
        EXPECT_FALSE(i18n_detail::conversionKinds(refused, kinds)) << refused;
}

}  // namespace
