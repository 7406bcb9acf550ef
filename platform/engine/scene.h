// Everything needed to build and drive scene objects.
#pragma once

#include "engine/application.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/player.h"
#include "engine/task.h"
#include "engine/time.h"
#include "engine/transform.h"
