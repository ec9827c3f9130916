#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/Player.h"
#include "engine/base/Color.h"
#include "tests/screens/front/settings/SettingsFixture.h"
#include "tests/support/ReplyInjector.h"
#include "tests/support/RequestRecorder.h"
#include "tests/support/ScreenRecorders.h"

namespace engine {
class EditBox;
}

namespace settings_test {

// The account pages' tests: the settings page stacked on the page container (the page that stacks
// them in the game), a request recorder and a reply injector on the game state's gateway (whose
// emulation answers none of these actions: -1), and readers of the toasts.
class AccountPageTest : public SettingsTest {
protected:
    explicit AccountPageTest(PageSetup setup = PageSetup()) : SettingsTest(setup) {}
    void SetUp() override;
    void TearDown() override;

    orn::Player* player() const;
    // Pushes the page on the settings page, unanimated, and steps a frame.
    void stack(CustomerLayer* page);
    // Typed as a user does: a tap on the field, then the keyboard's commit.
    bool type(engine::EditBox* field, const std::string& text);
    // The texts of the arguments of the one request of `action` sent so far (fails the test when there
    // is not exactly one).
    std::vector<std::string> sentTexts(const std::string& action) const;
    std::size_t sentCount(const std::string& action) const;
    // The JSON of the host player's record as the server sends it back, with the members given
    // ("" for none), e.g. R"("recommend":"r1")".
    static std::string playerJson(const std::string& members = std::string());

    struct Toast {
        std::string text;
        engine::Color3B colour;
    };
    // Toasts on the top layer now.
    std::vector<Toast> toasts() const;
    // The one toast shown, as text and colour.
    void expectToast(const std::string& text, const engine::Color3B& colour) const;
    static constexpr engine::Color3B kGoodToast{233, 217, 26};
    static constexpr engine::Color3B kPlainToast{255, 115, 11};

    CustomerLayer* settingsPage = nullptr;
    std::unique_ptr<testing_support::RequestRecorder> requests;
    std::unique_ptr<testing_support::ReplyInjector> replies;
    testing_support::DialogRecorder dialogs;
};

}  // namespace settings_test
