#pragma once

#include <QString>

#include <functional>

/// Tells whoever started an asynchronous state change whether it took effect. Pages that only
/// observe the state pass nothing.
using Completion = std::function<void(bool ok)>;

/// The same, with the back end's own words when it refused: empty when it gave none, or when the
/// change failed in another way (no answer, a broken answer, refused before it was sent).
using RefusalCompletion = std::function<void(bool ok, const QString &refusal)>;
