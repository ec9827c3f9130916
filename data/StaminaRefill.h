#pragma once

class ItemConfig;

// A full stamina refill. The server charges the "price" of item row 2; the chapter screen's question
// and the endless-cave window show the same number through staminaRefillPrice.

// Item row 2, or null when the registry has none (the server then refuses the refill).
ItemConfig* staminaRefillItem();
// The gems a refill costs: row 2's "price", or SystemConfig's "staReNeedMoney" without that row.
int staminaRefillPrice();
