/*
 * Passes both arguments to the inherited initWithViewSize through the engine's create helper,
 * which builds the view.
 */
#include "ui/kit/CustomerScrollView.h"

CustomerScrollView* CustomerScrollView::create(const engine::Size& viewSize, engine::Node* container) {
    return engine::createObjectWith<CustomerScrollView>(&CustomerScrollView::initWithViewSize, viewSize,
                                                        container);
}
