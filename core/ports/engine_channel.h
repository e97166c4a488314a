#pragma once
// Port: the engine channel. It lives with the engine layer, which talks through it; the core names it
// here beside its other ports.

#include "engine/engine_channel.h"

namespace quorvel::core {

using engine::EngineChannel;
using engine::EngineChannelFactory;
using engine::EngineChannelHandlers;

}  // namespace quorvel::core
