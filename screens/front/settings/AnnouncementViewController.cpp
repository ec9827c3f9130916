/*
 * Builds the announcement tab of a tabbed window and swaps it for a neighbouring tab on request.
 * The init method lays out the dim layer, the pictures and one menu, then opens the announcement
 * page through page_layout. The menu items share one callback that tells them apart by tag. Both
 * ways out, closing and replacing, shut the web view first, because it is opened and closed by
 * separate page_layout calls and not by the layer's own removal.
 */
#include "screens/front/settings/AnnouncementViewController.h"

#include "app/ScreenFactory.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "platform/DeviceQueries.h"
#include "screens/NavigationRoles.h"
#include "screens/front/PageLayout.h"
#include "ui/kit/MenuItemImageLabel1.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

// Used on tall screens, where the whole page is raised; the negative offset moves the dim layer
// the opposite way.
constexpr float kDimTallY = -44.0f;
constexpr const char* kBackground = "ui/info/announcement_back.jpg";
constexpr float kBackgroundAbove = 190;
constexpr const char* kTitle = "ui/info/announcement_title.png";
constexpr float kTitleAbove = 330;
const engine::Point kClosePosition(284, 380);
// The three tabs stand in one row 77 units apart: 11, 88, 165.
const engine::Point kNoticePosition(11, 378);
const engine::Point kInboxPosition(88, 378);
const engine::Point kRewardPosition(165, 378);
constexpr const char* kTabSelected = "ui/achievement/a_sel.png";
constexpr float kBodyWidth = 256, kBodyHeight = 220;
const engine::Point kBodyPosition(31, 299);
constexpr const char* kQuery = "?type=inner&t=";
// The tall y replaces the normal one: 185 + 58.75 = 243.75, while x, width and height stay the
// same for both screens.
constexpr float kWebX = 50, kWebY = 185, kWebTallY = 243.75f, kWebWidth = 228, kWebHeight = 197;
constexpr int kInfoPriority = -301000;
constexpr int kInboxBox = 0;

void playSound(const char* name) {
    riloAudio::AudioManager::getInstance()->playSound(name);
}

// Makes one tab whose position means its top left corner, through the (0, 1) anchor. The tag is
// what menuCallback later switches on, so it has to be one of the Tag values.
MenuItemImageLabel1* makeTab(const char* key, const char* text, const engine::Point& at, int tag,
                             engine::Object* target) {
    const std::string caption = getLocalizedString(key, text);
    MenuItemImageLabel1* tab = MenuItemImageLabel1::create(
        caption.c_str(), target, menu_selector(AnnouncementViewController::menuCallback));
    tab->setAnchorPoint(engine::Point(0, 1));
    tab->setPosition(at);
    tab->setTag(tag);
    return tab;
}

}  // namespace

bool AnnouncementViewController::init() {
    if (!CustomerLayer::init()) return false;
    const bool tall = isIphone5();
    if (tall) page_layout::raiseBy(this, page_layout::kTallShift);
    page_layout::addDimLayer(this, tall ? kDimTallY : 0.0f);
    const engine::Point bottom = page_layout::visibleBottomCentre();
    // A picture that cannot be created is skipped, so the page still opens with its tabs and web
    // view.
    if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
        background->setPosition(bottom.x, bottom.y + kBackgroundAbove);
        addChild(background);
    }
    if (engine::Sprite* title = engine::Sprite::create(kTitle)) {
        title->setPosition(bottom.x, bottom.y + kTitleAbove);
        addChild(title);
    }

    MenuItemImageLabel1* notice =
        makeTab("UI:Button:INFO-ANNOUNCEMENT", "NOTICE", kNoticePosition, kNoticeTag, this);
    // Shown chosen: the selected picture stands in while the tab is disabled.
    notice->selected();
    notice->setDisabledImage(engine::Sprite::create(kTabSelected));
    // A disabled tab takes no presses, which is why menuCallback has no case for kNoticeTag.
    notice->setEnabled(false);
    page_layout::addMenu(this,
                         {page_layout::makeCloseItem(kClosePosition, this,
                                                     menu_selector(AnnouncementViewController::menuCallback)),
                          notice, makeTab("UI:Button:INFO-MAIL", "Inbox", kInboxPosition, kInboxTag, this),
                          makeTab("UI:Button:REWARD_TAB", "Reward", kRewardPosition, kRewardTag, this)});

    page_layout::addAnnouncementPage(this, kBodyPosition, engine::Size(kBodyWidth, kBodyHeight), kQuery,
                                     engine::Rect(kWebX, tall ? kWebTallY : kWebY, kWebWidth, kWebHeight));
    return true;
}

void AnnouncementViewController::menuCallback(engine::Object* sender) {
    // The cast also yields null for a null sender, so the check below covers both a missing sender
    // and one that carries no tag.
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    switch (item->getTag()) {
        case kCloseTag:
            playSound("close.wav");
            closeCurLayer();
            break;
        case kInboxTag:
            playSound("open.wav");
            replaceWith("MailListViewController", true);
            break;
        case kRewardTag:
            playSound("open.wav");
            replaceWith("RewardViewController", false);
            break;
        default:
            break;
    }
}

// The web view goes first and the base class then takes the layer away. This override is what the
// close button calls, and replaceWith repeats the same first step because it does not pass through
// here.
void AnnouncementViewController::closeCurLayer() {
    page_layout::closeWebView();
    CustomerLayer::closeCurLayer();
}

void AnnouncementViewController::replaceWith(const char* className, bool inbox) {
    page_layout::closeWebView();
    // The factory's result is cast because the swap needs a CustomerLayer; an unknown name and a
    // screen of another type both end in the log line below. The swap itself is asked of the
    // parent layer, so a page without one cannot be replaced.
    auto* next = dynamic_cast<CustomerLayer*>(createScreen(className, kInfoPriority));
    CustomerLayer* owner = getParentLayer();
    if (!next || !owner) {
        engine::log(engine::LogLevel::Warning, "notice page: cannot open %s", className);
        return;
    }
    // The mailbox is chosen before the swap, so the mail list already has its box when it is put
    // in this page's place.
    if (inbox) {
        if (auto* mail = dynamic_cast<MailBoxRole*>(next)) mail->initData(kInboxBox);
    }
    owner->replaceCurLayer(next, true);
}
