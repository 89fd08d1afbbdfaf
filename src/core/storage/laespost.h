#pragma once

#include "core/base/poster.h"
#include "core/base/udfald.h"

#include <optional>

class CDbSession;

// The record with the key (the table's own key column); empty when there is none.
template <class Post>
CUdfald<std::optional<Post>> LaesPost(CDbSession& session, qint64 noegle);
