/*
 * Keeps the sound in the base class's content slot: holdContent stores it, getSound casts it back
 * (null when there is none), and clone shares the same sound.
 */
#include "audio/CPropertyDataSound.h"

#include "audio/ISound.h"

namespace qen {

CPropertyDataSound::CPropertyDataSound(CContentManager* manager) : CPropertyDataContent(manager) {}

CPropertyDataSound::CPropertyDataSound(ISound* sound) : CPropertyDataContent(nullptr) { holdContent(sound); }

IPropertyData* CPropertyDataSound::clone() const { return new CPropertyDataSound(getSound()); }

ISound* CPropertyDataSound::getSound() const { return dynamic_cast<ISound*>(getContent()); }

void CPropertyDataSound::setSound(ISound* sound) { holdContent(sound); }

} // namespace qen
