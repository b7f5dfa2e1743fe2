#include "quests/QuestsManager.h"

#include "foundation/Prefs.h"

void QuestsManager::Start() { prefForRequestReview = Prefs::GetInt(actualNumberForReview, 0); }
