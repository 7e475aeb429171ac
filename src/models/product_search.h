#pragma once

#include "models/product_model.h"

#include <QList>
#include <QString>

#include <optional>

/// The products of a search answer: the list in its body's member "items". The body decides, not
/// the status: a back end may answer "nothing found" as 404 with an empty list. Nullopt (and why)
/// when the body (nullopt when it is not JSON) holds no readable list.
[[nodiscard]] std::optional<QList<ProductsModel>>
productsFromSearchAnswer(const std::optional<Json> &body, QString *error = nullptr);
