// Everything needed to build and drive scene objects.
#pragma once

#include "platform/engine/application.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/player.h"
#include "platform/engine/task.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
