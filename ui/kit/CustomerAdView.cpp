/*
 * Shows an advert panel whose picture comes from the save folder or, failing that, from an HTTP
 * request. init lays out the frame, the loading text and the two buttons; showAdView then stores
 * the advert's details and looks for the picture. Both routes end in loadImageSucc, which lays the
 * picture over the loading text, so init must have run first because it creates the container. A
 * button removes the panel, and the download button also hands the stored details on.
 */
#include "ui/kit/CustomerAdView.h"

#include <filesystem>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "platform/ZURManager.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/MenuItemSingleImage.h"
#include "util/FileHelpers.h"

namespace {

constexpr const char* kFrameImage = "ui/ad/ADuniversal01.png";
constexpr const char* kDownloadImage = "ui/ad/ADuniversal02.png";
constexpr const char* kCloseImage = "ui/ad/ADuniversal03.png";
constexpr const char* kLoadingText = "LOADING...";
constexpr float kLoadingFontSize = 40;
// The negative orders stack everything beneath the frame, which has the default order: black
// square at -10, text at -2, picture at -1. The picture therefore covers the loading text without
// anyone removing it.
constexpr int kLoadingZOrder = -2;
constexpr int kPictureZOrder = -1;
constexpr int kBackZOrder = -10;
constexpr float kBackSide = 544;
const engine::Point kPictureCorner(90, -100);  // y from the container's top
const engine::Point kCloseCorner(570, 649);
const engine::Point kDownloadCorner(245, 0);
constexpr float kScale = 0.7f;

// Matches these exact sizes only, upright or on its side; on any other size, larger ones included,
// init shrinks the panel to 0.7.
bool isFullSizeScreen(const engine::Size& size) {
    return (size.width == 720 && size.height == 1280) || (size.width == 1280 && size.height == 720);
}

// Placed by its lower left corner.
void placeByCorner(engine::Node* node, const engine::Point& corner) {
    const engine::Size size = node->getContentSize();
    const engine::Point anchor = node->getAnchorPoint();
    // Setting a position places the anchor, so the anchor's share of the size is added. A node of
    // 100 x 40 anchored at its middle with corner (245, 0) is positioned at (295, 20).
    node->setPosition(corner.x + size.width * anchor.x, corner.y + size.height * anchor.y);
}

}  // namespace

bool CustomerAdView::init() {
    if (!CustomerLayer::init()) return false;
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Point origin = director->getVisibleOrigin();

    container_ = engine::Layer::create();
    // Needed for the anchor set next to count; otherwise the position would place the container's
    // lower left corner in the middle of the screen.
    container_->ignoreAnchorPointForPosition(false);
    container_->setAnchorPoint(engine::Point(0.5f, 0.5f));
    container_->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    addChild(container_);
    engine::Sprite* frame = engine::Sprite::create(kFrameImage);
    // Without the frame picture the size is zero, and the layout still goes on with the text and
    // the buttons.
    const engine::Size size = frame ? frame->getContentSize() : engine::Size();
    container_->setContentSize(size);
    const engine::Point centre(size.width / 2, size.height / 2);
    if (frame) {
        frame->setPosition(centre);
        container_->addChild(frame);
    }
    engine::LabelTTF* loading = engine::LabelTTF::create(kLoadingText, FONT_ZH_USE, kLoadingFontSize);
    loading->setPosition(centre);
    container_->addChild(loading, kLoadingZOrder);

    engine::LayerColor* back =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), kBackSide, kBackSide);
    back->ignoreAnchorPointForPosition(false);
    back->setAnchorPoint(engine::Point(0, 1));
    // Anchored at its top left: with a frame 700 high the top edge lies at -100 + 700 = 600 and
    // the square reaches down to 56.
    back->setPosition(kPictureCorner.x, kPictureCorner.y + size.height);
    container_->addChild(back, kBackZOrder);

    MenuItemSingleImage* close =
        MenuItemSingleImage::create(kCloseImage, this, menu_selector(CustomerAdView::menuClick));
    close->setTag(kCloseTag);
    placeByCorner(close, kCloseCorner);
    MenuItemSingleImage* download =
        MenuItemSingleImage::create(kDownloadImage, this, menu_selector(CustomerAdView::menuClick));
    download->setTag(kDownloadTag);
    placeByCorner(download, kDownloadCorner);
    engine::Menu* menu = engine::Menu::createWithItem(close);
    menu->addChild(download);
    // With the menu at the origin, the button positions count from the container's corner.
    menu->setPosition(0, 0);
    container_->addChild(menu);

    if (!isFullSizeScreen(visible)) container_->setScale(kScale);
    return true;
}

std::string CustomerAdView::imageFileNameFor(const std::string& name) {
    std::string flat = name;
    for (char& c : flat) {
        // Works byte by byte, so a two-byte UTF-8 letter becomes two underscores. Slashes and dots
        // are replaced too, which keeps the result a single file name: "Ball-3 new" gives
        // Ball-3_new.jpg.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-';
        if (!plain) c = '_';
    }
    return flat + ".jpg";
}

std::string CustomerAdView::imagePath() const {
    const std::string& dir = ZURManager::getInstance()->getGameSavePath();
    // An empty result means there is no save folder; showAdView then skips the file check and
    // sends the request.
    return dir.empty() ? std::string() : dir + "/" + imageFileName_;
}

void CustomerAdView::showAdView(const std::string& name, int number, const std::string& imageUrl,
                                const std::string& extra) {
    name_ = name;
    number_ = number;
    imageUrl_ = imageUrl;
    extra_ = extra;
    imageFileName_ = imageFileNameFor(name);
    const std::string path = imagePath();
    std::error_code error;
    // The overload with an error code reports failure as false instead of throwing, so an
    // unreadable path leads to the download.
    if (!path.empty() && std::filesystem::is_regular_file(path, error)) {
        loadImageSucc();
        return;
    }
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setUrl(imageUrl_);
    request->setTag(kRequestTag);
    request->setResponseCallback(this, httpresponse_selector(CustomerAdView::onHttpRequestCompleted));
    // Kept alive until the answer.
    retain();
    engine::HttpClient::getInstance()->send(request);
}

void CustomerAdView::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    // Takes its own reference before giving up the one showAdView took for the request, so the
    // object lasts to the end of this method even if the panel was closed meanwhile. That balance
    // relies on one answer for each request.
    engine::Retained<CustomerAdView> self(this);
    release();
    if (!response || !response->isSucceed()) {
        engine::log(engine::LogLevel::Warning, "get image error");
        return;
    }
    const std::vector<char>& body = response->getResponseData();
    const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
    engine::ImagePixels pixels;
    std::string why;
    // The pixels are not used; decoding only proves that the answer is a picture. Anything else
    // must not be saved, because the next showAdView would find the file and not ask again.
    if (!engine::decodeImage(bytes, body.size(), engine::detectImageFormat(bytes, body.size()), pixels,
                             why)) {
        engine::log(engine::LogLevel::Warning, "get image error");
        return;
    }
    // Saved under the bare file name, while loadImageSucc reads from imagePath(), so both have to
    // lead to the same folder.
    if (!quillfen_SaveFile(imageFileName_, body.data(), body.size())) {
        engine::log(engine::LogLevel::Warning, "get image error");
        return;
    }
    loadImageSucc();
}

void CustomerAdView::loadImageSucc() {
    engine::Sprite* picture = engine::Sprite::create(imagePath());
    // If the file gives no sprite, the loading text simply stays on show.
    if (!picture) return;
    // Same anchor and corner as the black square, so the picture starts exactly where the square
    // does.
    picture->setAnchorPoint(engine::Point(0, 1));
    picture->setPosition(kPictureCorner.x, kPictureCorner.y + container_->getContentSize().height);
    container_->addChild(picture, kPictureZOrder);
}

void CustomerAdView::menuClick(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    const int tag = item->getTag();
    // Other tags are turned away before the panel is removed.
    if (tag != kCloseTag && tag != kDownloadTag) return;
    // Removing the panel may drop its last other reference, and the stored name, number and extra
    // text are still read afterwards.
    engine::Retained<CustomerAdView> self(this);
    removeFromParentAndCleanup(true);
    if (tag == kDownloadTag) ZURManager::getInstance()->goToDownOurApps(name_, number_, extra_);
}
