// The board side of special skills: the balls they take.
#include "battle/BallViewController.h"
#include "battle/GameLayer.h"

void GameLayer::takeBallForRefill(BallViewController* ball) {
    if (!ball) return;
    // Holds the ball through the move, because clearing its cell may drop the reference that kept
    // it alive before recycled_ takes it.
    engine::Retained<BallViewController> keep(ball);
    // Clears the cell only while it still holds this ball, so a newer occupant stays put.
    if (ballAt(ball->ballColumn, ball->ballRow) == ball) setBall(nullptr, ball->ballColumn, ball->ballRow);
    if (!recycled_->containsObject(ball)) recycled_->addObject(ball);
}

engine::Array* GameLayer::dissolvableBalls() const {
    engine::Array* list = engine::Array::create();
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row) {
            BallViewController* ball = ballAt(column, row);
            if (ball && ball->canbeDis()) list->addObject(ball);
        }
    return list;
}
