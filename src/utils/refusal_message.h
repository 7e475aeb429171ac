#pragma once

#include "utils/json.h"

#include <QString>

/// The message a back end gave with a refusal ({"message": ...}, or the first element of an array
/// of such objects); empty when the answer carries none.
[[nodiscard]] QString refusalMessage(const Json &answer);
