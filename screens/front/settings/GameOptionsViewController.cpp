/*
 * Offers the music, sound and device binding switches in a dialog. The audio switches act at once:
 * the manager is changed and the picture is redrawn from what it then reports. Binding takes two
 * steps, a question in menuCallback and the change itself in dialogBtnClik. A binding consists of
 * a server key, a player id and a credential, which are written or cleared together.
 */
#include "screens/front/settings/GameOptionsViewController.h"

#include "app/GameData.h"
#include "app/ProtectedCredential.h"
#include "data/PlayerModel.h"
#include "data/SystemConfig.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "platform/DeviceQueries.h"
#include "screens/front/PageLayout.h"
#include "screens/front/settings/GameLocaleSetView.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/MenuItemImageLabel1.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

constexpr float kDimTallY = -44.0f;
constexpr const char* kDialogPicture = "ui/dialog/dialog_common.jpg";
// The tall centre is the normal one raised by 44: 240 + 44 = 284. The rows are placed relative to
// it and follow along.
constexpr float kCentreX = 160, kCentreY = 240, kCentreTallY = 284;
// Rows from the top, as offsets of their top edge from the dialog's centre.
constexpr float kMusicRowY = 70, kSoundRowY = 44, kLanguageRowY = 18, kBindRowY = -8, kOkRowY = -42;
constexpr float kLabelX = 60, kSwitchX = 189, kOkX = 128;
constexpr float kLabelFontSize = 15;
const engine::Color3B kLabelColour(153, 70, 36);
constexpr float kBindLabelWidth = 130;
// A switch that is on shows the "off" picture.
constexpr const char* kOnNormal = "ui/others/other_off.png";
constexpr const char* kOnPressed = "ui/others/other_off_off.png";
constexpr const char* kOffNormal = "ui/others/other_on.png";
constexpr const char* kOffPressed = "ui/others/other_on_off.png";
constexpr const char* kButtonNormal = "ui/common/130X48_1.png";
constexpr const char* kButtonPressed = "ui/common/130X48_2.png";
// Subtracted from this page's touch priority to get that of the language screen pushed on top of
// it.
constexpr int kLanguageScreenOffset = 1000;

constexpr const char* kServerKeySetting = "PLAYER_SERVER_KEY";
constexpr const char* kUuidSetting = "PLAYER_UUID";

GameData* game() {
    return GameData::getInstance();
}

void playSound(const char* name) {
    riloAudio::AudioManager::getInstance()->playSound(name);
}

// Binding stays hidden until a system configuration is present and its option is above 0.
bool showsBinding() {
    const SystemConfig* config = game()->systemConfig;
    return config && config->hasUnBindOpt > 0;
}

// Replaces both pictures, because the pressed one also depends on the state; changing one alone
// would show the wrong picture during a press.
void showSwitch(engine::MenuItemImage* item, bool on) {
    if (!item) return;
    item->setNormalImage(engine::Sprite::create(on ? kOnNormal : kOffNormal));
    item->setSelectedImage(engine::Sprite::create(on ? kOnPressed : kOffPressed));
}

// Picks its pictures by the same rule as showSwitch, so a new switch looks like one redrawn later.
// The y given is the switch's top edge, the same as for the row's label.
engine::MenuItemImage* makeSwitch(bool on, float y, int tag, engine::Object* target) {
    engine::MenuItemImage* item =
        engine::MenuItemImage::create(on ? kOnNormal : kOffNormal, on ? kOnPressed : kOffPressed, target,
                                      menu_selector(GameOptionsViewController::menuCallback));
    item->setAnchorPoint(engine::Point(0, 1));
    item->setPosition(kSwitchX, y);
    item->setTag(tag);
    return item;
}

MenuItemImageLabel1* makeButton(const char* key, const char* text, float x, float y, int tag,
                                engine::Object* target) {
    const std::string caption = getLocalizedString(key, text);
    MenuItemImageLabel1* item =
        MenuItemImageLabel1::create(caption.c_str(), kButtonNormal, kButtonPressed, target,
                                    menu_selector(GameOptionsViewController::menuCallback));
    item->setAnchorPoint(engine::Point(0, 1));
    item->setPosition(x, y);
    item->setTag(tag);
    return item;
}

// A width above 0 fixes the label's width, so a long text wraps at it, aligned left; a width of 0
// lets the label grow with its text.
void addRowLabel(engine::Node* screen, const std::string& text, float y, float width) {
    engine::LabelTTF* label =
        width > 0 ? engine::LabelTTF::create(text, FONT_ZH_USE, kLabelFontSize, engine::Size(width, 0),
                                             engine::TextHAlignment::Left)
                  : engine::LabelTTF::create(text, FONT_ZH_USE, kLabelFontSize);
    label->setAnchorPoint(engine::Point(0, 1));
    label->setPosition(kLabelX, y);
    label->setColor(kLabelColour);
    screen->addChild(label);
}

// Gives an empty string when no server entry is set, when it has no "id", or when that value is
// not a string.
std::string serverKey() {
    auto* id = game()->serverEntry ? dynamic_cast<engine::String*>(game()->serverEntry->objectForKey("id"))
                                   : nullptr;
    return id ? id->getString() : std::string();
}

}  // namespace

bool GameOptionsViewController::init() {
    if (!CustomerLayer::init()) return false;
    const bool tall = isIphone5();
    if (tall) page_layout::raiseBy(this, page_layout::kTallShift);
    page_layout::addDimLayer(this, tall ? kDimTallY : 0.0f);
    // With a centre of 240 the music row's top edge is at 310, sound at 284, language at 258 and
    // binding at 232, so the rows are 26 apart, and the OK button follows at 198.
    const float centreY = tall ? kCentreTallY : kCentreY;
    if (engine::Sprite* dialog = engine::Sprite::create(kDialogPicture)) {
        dialog->setPosition(kCentreX, centreY);
        addChild(dialog);
    }

    addRowLabel(this, getLocalizedString("OPTION_MUSIC", "背景音乐："), centreY + kMusicRowY, 0);
    addRowLabel(this, getLocalizedString("OPTION_SOUND_EFFECT", "音   效："), centreY + kSoundRowY, 0);
    // Read once and used for both the label and the switch, so the two appear or stay away
    // together.
    const bool binding = showsBinding();
    if (binding)
        addRowLabel(this, getLocalizedString("BIND_USER_LABEL", "绑定设备"), centreY + kBindRowY,
                    kBindLabelWidth);

    // The starting pictures come from the stored settings, while later redraws ask the audio
    // manager.
    musicSwitch = makeSwitch(riloAudio::isSwitchOn(riloAudio::AudioManager::kMusicSetting),
                             centreY + kMusicRowY, kMusicTag, this);
    soundSwitch = makeSwitch(riloAudio::isSwitchOn(riloAudio::AudioManager::kSoundEffectSetting),
                             centreY + kSoundRowY, kSoundTag, this);
    MenuItemImageLabel1* ok = makeButton("UI:Button:BTN_YES", "OK", kOkX, centreY + kOkRowY, kOkTag, this);
    // Made even when binding is not offered and then hidden, so bindSwitch is set in either case.
    bindSwitch = makeSwitch(game()->isCurUserBind(), centreY + kBindRowY, kBindTag, this);
    bindSwitch->setVisible(binding);
    MenuItemImageLabel1* language =
        makeButton("UI:Button:BTN_CHANGE", "变更", kSwitchX, centreY + kLanguageRowY, kLanguageTag, this);
    language->setVisible(false);
    page_layout::addMenu(this, {musicSwitch, soundSwitch, ok, bindSwitch, language});
    return true;
}

void GameOptionsViewController::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    riloAudio::AudioManager* audio = riloAudio::AudioManager::getInstance();
    switch (item->getTag()) {
        case kCloseTag:
        case kOkTag:
            playSound("close.wav");
            CustomerLayer::closeCurLayer();
            break;
        case kMusicTag:
            // Played before the setting is changed, as in the sound case below, so the press is
            // answered under the old setting.
            playSound("open.wav");
            audio->setAllowMusic(!audio->isAllowMusic());
            // Asks the manager again after the change instead of assuming the flip, so the picture
            // shows what it really holds.
            showSwitch(musicSwitch, audio->isAllowMusic());
            break;
        case kSoundTag:
            playSound("open.wav");
            audio->setAllowSoundEffect(!audio->isAllowSoundEffect());
            showSwitch(soundSwitch, audio->isAllowSoundEffect());
            break;
        case kBindTag:
            playSound("open.wav");
            // The state only selects the question. Nothing is stored and the switch keeps its
            // picture until the dialog calls dialogBtnClik.
            if (game()->isCurUserBind())
                game()->showCommonMessage(
                    getLocalizedString("USER_UN_BIND_INFO", "解除后需要使用账号和密码登陆？"), this,
                    dialog_selector(GameOptionsViewController::dialogBtnClik),
                    COMMON_INFO_DIALOG_STYLE_OK_CANCEL);
            else
                game()->showCommonMessage(getLocalizedString("USER_BIND_INFO", "绑定后将用该账号直接登陆?"),
                                          this, dialog_selector(GameOptionsViewController::dialogBtnClik),
                                          COMMON_INFO_DIALOG_STYLE_OK_CANCEL);
            break;
        case kLanguageTag:
            playSound("open.wav");
            pushNormalLayer(GameLocaleSetView::create(getTouchPriority() - kLanguageScreenOffset), true);
            break;
        default:
            break;
    }
}

void GameOptionsViewController::dialogBtnClik(int button) {
    // Button 1 is the one that confirms; any other answer leaves the binding and the switch as
    // they are.
    if (button != 1) return;
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    // The direction is worked out afresh from the current state, as the dialog passes back nothing
    // but the button: a bound user is unbound, any other is bound.
    if (game()->isCurUserBind()) {
        settings.setStringForKey(kServerKeySetting, "");
        settings.setStringForKey(kUuidSetting, "");
        ProtectedCredential::store("");  // flushes
    } else {
        orn::PlayerModel* player = game()->getHostPlayer();
        // Checked before the first write, so a missing player leaves the earlier settings
        // untouched.
        if (!player) {
            engine::log(engine::LogLevel::Warning, "options: no host player to bind this device to");
            return;
        }
        // The key and the id are written first and the credential last. If the credential is
        // refused, both texts are emptied again below, so a failed attempt ends without a partial
        // binding.
        settings.setStringForKey(kServerKeySetting, serverKey());
        settings.setStringForKey(kUuidSetting, player->getUuid());
        if (!ProtectedCredential::store(game()->autoLoginCredential)) {
            // Half a binding would log in with no credential: none is kept.
            engine::log(engine::LogLevel::Warning, "options: the login could not be stored protected");
            settings.setStringForKey(kServerKeySetting, "");
            settings.setStringForKey(kUuidSetting, "");
        }
    }
    // Writes out the changes of both branches, including the emptied texts after a failed store.
    settings.flush();
    // Redrawn from the state the game now reports and not from what the user asked for, so the
    // picture follows the actual outcome.
    showSwitch(bindSwitch, game()->isCurUserBind());
}
