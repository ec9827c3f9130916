#pragma once

#include <json/json.h>

#include <string>

namespace engine {
class Image;
}

namespace host_test {

// How a picture of a stage record shows in that stage's screenshot: points on a grid inside the
// picture's place in the frame, each compared with the pixels of the picture's own file that the
// record says land there.
struct ProbeCount {
    int tried = 0;    // points inside the frame, not under a later picture, over opaque pixels of the file
    int matched = 0;  // of those, the screenshot's colour within the file's colours around that pixel
    std::string firstMiss;
};

// `picture` is one entry of a record's "pictures" ({"file", "frame": [x0, y0, x1, y1], "texels":
// [u0, v0, u1, v1]}), `later` the entries drawn after it (points they cover are not tried).
ProbeCount probePicture(const engine::Image& shot, const engine::Image& file, const Json::Value& picture,
                        const Json::Value& later);

}  // namespace host_test
