/*
 * Builds the text of a name tag from a roster record and registers the tag component.
 */
#include "characters/id_card.hpp"

#include "platform/scene/fields.hpp"
#include "platform/ui/rich_text.hpp"
#include "platform/ui/world_label.hpp"

namespace wobble {

// Flag 12 picks index 12 of CountryIcons; a negative one picks DefaultCountry. Only the name is
// escaped, so the flag stays working markup.
std::string NameTagText(const PlayerInfo& info) {
  const std::string flag = info._FlagId < 0
                               ? "<sprite=\"DefaultCountry\" index=0>"
                               : "<sprite=\"CountryIcons\" index=" + std::to_string(info._FlagId) + ">";
  // Only the player can be nameless (nothing typed yet).
  return flag + " " + ui::RichText::Escape(info._Name.empty() ? std::string("YOU") : info._Name);
}

WOBBLE_REGISTER_COMPONENT(IdCard, WOBBLE_FIELD(_NameText), WOBBLE_FIELD(_PositionText), WOBBLE_FIELD(Skins))

}  // namespace wobble
