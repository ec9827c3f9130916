#pragma once

#include <string>

#include "engine/platform/HttpClient.h"
#include "engine/scene/Layer.h"
#include "ui/kit/CustomerLayer.h"

// An advertisement window: a picture fetched over HTTP (kept in the save directory under a flat name
// made from the advertisement's name), a close button (tag 1) and a download button (tag 2).
class CustomerAdView : public CustomerLayer {
public:
    static constexpr int kCloseTag = 1;
    static constexpr int kDownloadTag = 2;
    static constexpr const char* kRequestTag = "getAdImage";

    CUSTOMER_LAYER_CREATE(CustomerAdView)
    bool init() override;

    void showAdView(const std::string& name, int number, const std::string& imageUrl,
                    const std::string& extra);
    void menuClick(engine::Object* sender);
    void loadImageSucc();
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);

    // The advertisement name as one file name of the save directory: "." and every character but
    // letters, digits, "_" and "-" become "_", then ".jpg".
    static std::string imageFileNameFor(const std::string& name);
    const std::string& getImageFileName() const { return imageFileName_; }
    engine::Layer* getContainer() const { return container_; }

private:
    // Save directory + "/" + the image file name; "" before launch.
    std::string imagePath() const;

    engine::Layer* container_ = nullptr;  // child
    std::string imageUrl_;
    std::string extra_;
    std::string name_;
    int number_ = 0;
    std::string imageFileName_;
};
