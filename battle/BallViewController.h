#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Sprite.h"
#include "ui/kit/BallEffectTarget.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "util/BallShape.h"

class HeroShowAction;
class QFXMovieClipStage;

// ballStatusType: exactly one is set on a ball.
enum ballStatusType {
    kBallPlain = 1,
    kBallIce = 2,
    kBallBlock = 4,
    kBallBlack = 8,
};

class BallViewController;

// Tells a ball that one of its clips played to its end: kind 0 dissolve, 1 drop, 2 kind change.
class BallActionListener : public engine::Object {
public:
    static BallActionListener* create(BallViewController* ball, int kind);
    bool onRound(QFXMovieClipInstance* instance, const char* name, const char* data, int length,
                 qfxEventExData* ex, _qfxContinueEventState state, void* event);
    int kind = 0;

private:
    BallViewController* ball_ = nullptr;  // guarded by the token: the ball may go first
    std::weak_ptr<void> token_;
};

// One ball of the battle board: its kind, cell and status, and its own clips from the battle
// layer's "game/game" stage. The picture is a sprite of the layer's ball batch.
class BallViewController : public engine::Sprite, public BallCell, public BallEffectTarget {
public:
    static constexpr float kCell = 52;
    static constexpr float kOriginX = 4;
    static constexpr float kOriginY = 5;
    static constexpr float kSwapSeconds = 0.1f;
    static constexpr int kStageZ = 100;
    static constexpr int kStageDissolveZ = 2000;

    static BallViewController* create();
    ~BallViewController() override;

    // The centre of a cell in the layer.
    static engine::Point cellCentre(int column, int row);

    bool initWithType(int kind, int column, int row);
    // Kind, status bits and cell at once, placed on the cell with its picture. The flag has no effect.
    void changeBall(int kind, int statusBits, int column, int row, bool flag = false);
    // 6 a block, 7 ice, 8 black, else a plain ball of that kind; the show action hears the end.
    void changeBallType(int newKind, HeroShowAction* showAction);
    void changeBallStatus(int status);
    void changeBallPosition(int column, int row);
    void moveActionFinish();
    void showBallDownLoadAni(float delay, const engine::Point& origin);
    void showDisMissActionWithTime(float multiplier);
    void showAlphaChange(float alpha);
    engine::Point getBallPosition() const { return cellCentre(ballColumn, ballRow); }
    void addBallActionListener(HeroShowAction* action, const std::string& prefix);
    void movieClipFinish(int kind) override;

    // --- the rules ---
    bool canBeSelect() const;
    bool canbeDis() const;
    bool canBeDown() const;
    bool canBeChangeType(int from, int to) const;
    bool inSubStatus(int bits) const { return (statusBits & bits) != 0; }
    bool isNomalBall() const;
    // A dissolved ball that waits in the recycled-ball list (under no board key) is hidden; one
    // still on the board only loses its dissolving mark.
    bool willRemoveAfterDis() const;

    // BallCell
    int column() const override { return ballColumn; }
    int row() const override { return ballRow; }

    // The running clip, if any.
    QFXMovieClipInstance* runningClip() const { return clip_; }
    const std::vector<HeroShowAction*> waitingActions(const std::string& prefix) const;

    int kind = 1;
    int ballColumn = 0;
    int ballRow = 0;
    int statusBits = kBallPlain;
    int preKind = -1;
    int subStatus = 0;
    bool inMotion = false;
    bool dissolving = false;
    bool changing = false;
    bool locked = false;
    bool changePending = false;
    bool visited = false;
    bool hintVisited = false;
    bool blocked = false;
    bool isDragCopy = false;
    int blockLife = 0;
    std::string ballTag;
    engine::Point dropOrigin;

    void cleanup() override;

private:
    BallViewController() = default;
    // Kind shown in the picture and clip names: 6 a block, 7 a black ball, else the colour.
    int pictureKind() const;
    void updatePicture();
    // Plays a clip of the layer's stage at the ball's cell; a clip that does not loop reports its
    // end to movieClipFinish(listenerKind), on the next frame when it cannot be made.
    QFXMovieClipInstance* playClip(const std::string& name, int repeat, float speed, int listenerKind);
    void removeClip();
    void startDrop();

    QFXMovieClipInstance* clip_ = nullptr;
    engine::Retained<QFXMovieClipStage> stage_;
    engine::Retained<BallActionListener> listeners_[3];
    std::map<std::string, std::vector<engine::Retained<HeroShowAction>>> waiting_;
};

// A point of the quadratic curve through the given control values after `elapsed` of `duration`.
std::function<engine::Point(float elapsed)> Bezier(const engine::Point& start, const engine::Point& control,
                                                   const engine::Point& end, float duration);
