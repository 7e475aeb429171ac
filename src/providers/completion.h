#pragma once

#include <functional>

/// Tells whoever started an asynchronous state change whether it took effect. Pages that only
/// observe the state pass nothing.
using Completion = std::function<void(bool ok)>;
