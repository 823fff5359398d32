/*
 * Paints small flag pictures from one-line text recipes. A table maps each country key to its
 * recipe, and a painter splits the recipe into steps at semicolons and runs them in order on an
 * image, so a later step covers an earlier one. The clip area and the frame switch are set by
 * steps and outlast them, so moving a step can change the ones after it. DrawFlag runs the recipe
 * on an enlarged image, shrinks the result, adds the sticker finish if the recipe still wants it,
 * and hands the picture over only when every step succeeded.
 */
#include "flags.hpp"

#include <map>
#include <optional>
#include <sstream>
#include <vector>

namespace sprites {
namespace {

// x fractions are of the width, y fractions of the height from the top, sizes of the height.
const std::map<std::string_view, const char*>& Recipes() {
  // Keys are matched letter for letter, so a caller must pass a name exactly as it is spelled
  // here, in lower case. The map is built on the first call and kept until the program ends. Keys
  // and recipes are string literals, so the views and pointers stored here never dangle. If a key
  // were entered twice, the map would keep the first entry and silently drop the second.
  static const std::map<std::string_view, const char*> kRecipes = {
      {"abkhazia",
       "H #00A651 #FFFFFF #00A651 #FFFFFF #00A651 #FFFFFF #00A651; R 0 0 0.42 0.57 #C8102E; "
       "C 0.21 0.29 0.09 #FFFFFF; STARS 0.21 0.29 0.19 7 0.03 #FFFFFF"},
      {"afghanistan", "V #000000 #D32011 #007A36; RING 0.5 0.5 0.2 0.04 #FFFFFF; C 0.5 0.5 0.08 #FFFFFF"},
      {"aland islands", "B #0064AE; CROSS 0.36 0.36 #FFD300; CROSS 0.36 0.16 #DA0E15"},
      {"albania", "B #E41E20; EAGLE 0.5 0.52 0.7 #000000"},
      {"algeria", "VW 1 #006233 1 #FFFFFF; CRES 0.5 0.5 0.26 #D21034; S 0.57 0.5 0.1 #D21034 5 -18"},
      {"american samoa",
       "B #002B7F; P 1 0 1 1 0 0.5 #BF0A30; P 1 0.09 1 0.91 0.17 0.5 #FFFFFF; "
       "EAGLE 0.7 0.5 0.34 #8C5A2B"},
      {"andorra",
       "VW 1 #10069F 1.1 #FEDF00 1 #D50032; P 0.43 0.34 0.57 0.34 0.57 0.58 0.5 0.68 0.43 0.58 #C7A53B; "
       "R 0.46 0.38 0.54 0.56 #D50032"},
      {"angola", "H #CC092F #000000; RING 0.5 0.5 0.2 0.045 #FFCB00; S 0.44 0.4 0.08 #FFCB00"},
      {"anguilla",
       "ENSIGN #00247D; P 0.66 0.3 0.86 0.3 0.86 0.58 0.76 0.72 0.66 0.58 #FFFFFF; "
       "R 0.66 0.58 0.86 0.62 #4FA3E0; C 0.71 0.42 0.04 #F18A00; C 0.76 0.38 0.04 #F18A00; "
       "C 0.81 0.42 0.04 #F18A00"},
      {"antigua and barbuda",
       "B #CE1126; P 0 0 1 0 0.5 1 #FFFFFF; P 0 0 1 0 0.79 0.42 0.21 0.42 #000000; "
       "S 0.5 0.42 0.17 #FCD116 16 0 0.6; P 0.21 0.42 0.79 0.42 0.69 0.62 0.31 0.62 #0072C6"},
      {"argentina", "H #74ACDF #FFFFFF #74ACDF; S 0.5 0.5 0.13 #F6B40E 16 0 0.62; C 0.5 0.5 0.07 #F6B40E"},
      {"armenia", "H #D90012 #0033A0 #F2A800"},
      {"aruba",
       "B #418FDE; R 0 0.66 1 0.71 #FFD100; R 0 0.77 1 0.82 #FFD100; S 0.17 0.24 0.15 #FFFFFF 4 0 0.32; "
       "S 0.17 0.24 0.12 #EF3340 4 0 0.32"},
      {"australia",
       "ENSIGN #00008B; S 0.25 0.76 0.13 #FFFFFF 7 0 0.45; S 0.75 0.2 0.06 #FFFFFF 7 0 0.45; "
       "S 0.63 0.46 0.06 #FFFFFF 7 0 0.45; S 0.87 0.4 0.06 #FFFFFF 7 0 0.45; "
       "S 0.75 0.82 0.06 #FFFFFF 7 0 0.45; S 0.81 0.57 0.035 #FFFFFF"},
      {"austria", "H #ED2939 #FFFFFF #ED2939"},
      {"azerbaijan", "H #00B5E2 #EF3340 #509E2F; CRES 0.47 0.5 0.13 #FFFFFF; S 0.54 0.5 0.06 #FFFFFF 8"},
      {"azores islands",
       "VW 0.42 #2E5AAC 0.58 #FFFFFF; EAGLE 0.42 0.54 0.46 #E8B820; "
       "SARC 0.42 0.5 0.36 9 160 20 0.03 #E8B820"},
      {"bahamas", "H #00778B #FFC72C #00778B; TRI 0.45 #000000"},
      {"bahrain", "B #CE1126; SERR 0.25 0.1 5 #FFFFFF"},
      {"balearic islands",
       "H #FCDD09 #DA121A #FCDD09 #DA121A #FCDD09 #DA121A #FCDD09 #DA121A #FCDD09; "
       "R 0 0 0.45 0.56 #6B2D8F; R 0.16 0.16 0.29 0.42 #FFFFFF; R 0.13 0.12 0.32 0.18 #FFFFFF"},
      {"bangladesh", "B #006A4E; C 0.45 0.5 0.3 #F42A41"},
      {"barbados",
       "VW 1 #00267F 1 #FFC726 1 #00267F; LINE 0.5 0.34 0.5 0.8 0.045 #000000; "
       "P 0.39 0.24 0.43 0.24 0.46 0.46 0.54 0.46 0.57 0.24 0.61 0.24 0.59 0.52 0.41 0.52 #000000; "
       "P 0.47 0.26 0.5 0.18 0.53 0.26 0.53 0.46 0.47 0.46 #000000"},
      {"basque country", "B #D52B1E; SALT 0.12 #009B48; CROSS 0.5 0.12 #FFFFFF"},
      {"belarus",
       "HW 2 #C8313E 1 #4AA657; R 0 0 0.11 1 #FFFFFF; P 0.055 0.05 0.09 0.15 0.055 0.25 0.02 0.15 #C8313E; "
       "P 0.055 0.3 0.09 0.4 0.055 0.5 0.02 0.4 #C8313E; P 0.055 0.55 0.09 0.65 0.055 0.75 0.02 0.65 "
       "#C8313E; "
       "P 0.055 0.8 0.09 0.9 0.055 1 0.02 0.9 #C8313E"},
      {"belgium", "V #000000 #FDDA24 #EF3340"},
      {"belize",
       "HW 0.1 #CE1126 0.8 #003F87 0.1 #CE1126; C 0.5 0.5 0.3 #FFFFFF; RING 0.5 0.5 0.26 0.035 #2E8B3C; "
       "C 0.5 0.48 0.1 #3A7D44"},
      {"benin", "B #E8112D; R 0 0 1 0.5 #FCD116; R 0 0 0.4 1 #008751"},
      {"bermuda",
       "ENSIGN #C8102E; P 0.66 0.3 0.86 0.3 0.86 0.58 0.76 0.72 0.66 0.58 #FFFFFF; "
       "P 0.68 0.48 0.84 0.48 0.84 0.57 0.76 0.68 0.68 0.57 #3E8E3E; C 0.76 0.42 0.05 #C8102E"},
      {"bhutan",
       "B #FF4E12; P 0 0 1 0 0 1 #FFD520; LINE 0.28 0.72 0.72 0.28 0.13 #FFFFFF; C 0.5 0.5 0.05 #FF4E12"},
      {"bhutan 1",
       "B #E8731A; P 0 0 1 0 0 1 #FFCC33; LINE 0.3 0.7 0.7 0.3 0.17 #FFFFFF; C 0.36 0.64 0.05 #E8731A; "
       "C 0.64 0.36 0.05 #E8731A"},
      {"bolivia", "H #D52B1E #F9E300 #007934"},
      {"bonaire",
       "B #FFFFFF; P 0 0 0.4 0 0 0.6 #FEDD00; P 0.3 1 1 0.05 1 1 #012A87; RING 0.25 0.52 0.13 0.022 #000000; "
       "S 0.25 0.52 0.09 #DC171D 6"},
      {"bosnia and herzegovina",
       "B #002395; P 0.27 0 0.82 0 0.82 1 #FECB00; "
       "SLINE 0.21 0.06 0.69 0.94 7 0.045 #FFFFFF"},
      {"botswana", "HW 9 #6DA9D2 1 #FFFFFF 4 #000000 1 #FFFFFF 9 #6DA9D2"},
      {"brazil",
       "B #009C3B; P 0.08 0.5 0.5 0.1 0.92 0.5 0.5 0.9 #FFDF00; C 0.5 0.5 0.25 #002776; "
       "ARC 0.56 0.92 0.5 0.03 102 128 #FFFFFF"},
      {"british columbia",
       "UK 0 0 1 0.55; R 0 0.55 1 1 #FFFFFF; C 0.5 0.62 0.2 #FCD116; R 0 0.65 1 0.72 #003F87; "
       "R 0 0.8 1 0.87 #003F87; R 0 0.94 1 1 #003F87"},
      {"british indian ocean territory",
       "B #FFFFFF; R 0 0.55 1 0.62 #00247D; R 0 0.7 1 0.77 #00247D; "
       "R 0 0.85 1 0.92 #00247D; UK 0 0 0.5 0.5; "
       "LINE 0.75 0.45 0.75 0.9 0.04 #6B4226; C 0.75 0.4 0.09 #3A8E3A"},
      {"british virgin islands",
       "ENSIGN #00247D; P 0.66 0.3 0.86 0.3 0.86 0.58 0.76 0.72 0.66 0.58 #009739; "
       "P 0.69 0.34 0.83 0.34 0.83 0.56 0.76 0.66 0.69 0.56 #FFFFFF; C 0.76 0.48 0.05 #009739"},
      {"brunei",
       "B #F7E017; P 0 0.1 0 0.35 1 0.85 1 0.6 #FFFFFF; P 0 0.35 0 0.55 1 1.05 1 0.85 #000000; "
       "CRES 0.5 0.54 0.14 #CE1126 0 -0.35 0.8; R 0.485 0.26 0.515 0.5 #CE1126"},
      {"bulgaria", "H #FFFFFF #00966E #D62612"},
      {"burkina faso", "H #EF2B2D #009E49; S 0.5 0.5 0.16 #FCD116"},
      {"burundi",
       "B #CE1126; P 0 0 0.5 0.5 0 1 #1EB53A; P 1 0 0.5 0.5 1 1 #1EB53A; SALT 0.14 #FFFFFF; "
       "C 0.5 0.5 0.25 #FFFFFF; S 0.5 0.38 0.065 #CE1126 6; S 0.41 0.59 0.065 #CE1126 6; "
       "S 0.59 0.59 0.065 #CE1126 6"},
      {"cambodia",
       "HW 1 #032EA1 2 #E00025 1 #032EA1; R 0.34 0.46 0.66 0.64 #FFFFFF; P 0.38 0.46 0.42 0.32 0.46 0.46 "
       "#FFFFFF; "
       "P 0.45 0.46 0.5 0.26 0.55 0.46 #FFFFFF; P 0.54 0.46 0.58 0.32 0.62 0.46 #FFFFFF"},
      {"cameroon", "V #007A5E #CE1126 #FCD116; S 0.5 0.5 0.13 #FCD116"},
      {"canada", "VW 1 #FF0000 2 #FFFFFF 1 #FF0000; MAPLE 0.5 0.5 0.62 #FF0000"},
      {"canary islands", "V #FFFFFF #0768A9 #FFCC00"},
      {"cape verde",
       "HW 6 #003893 1 #FFFFFF 1 #CF2027 1 #FFFFFF 3 #003893; STARS 0.375 0.62 0.22 10 0.04 #F7D116"},
      {"cayman islands",
       "ENSIGN #00247D; P 0.66 0.3 0.86 0.3 0.86 0.58 0.76 0.72 0.66 0.58 #FFFFFF; "
       "R 0.66 0.3 0.86 0.41 #C8102E; R 0.68 0.5 0.84 0.53 #00247D; R 0.7 0.58 0.82 0.61 #00247D"},
      {"central african republic",
       "H #003082 #FFFFFF #289728 #FFCE00; R 0.44 0 0.56 1 #D21034; "
       "S 0.12 0.12 0.09 #FFCE00"},
      {"ceuta",
       "B #FFFFFF; P 0 0 0.5 0.5 0.5 0 #000000; P 1 0 0.5 0.5 1 0.5 #000000; P 1 1 0.5 0.5 0.5 1 #000000; "
       "P 0 1 0.5 0.5 0 0.5 #000000; C 0.5 0.5 0.19 #FFFFFF; "
       "P 0.43 0.36 0.57 0.36 0.57 0.56 0.5 0.65 0.43 0.56 #C8102E"},
      {"chad", "V #002664 #FECB00 #C60C30"},
      {"chile", "HW 1 #FFFFFF 1 #D52B1E; R 0 0 0.333 0.5 #0039A6; S 0.167 0.25 0.12 #FFFFFF"},
      {"china",
       "B #EE1C25; S 0.17 0.27 0.15 #FFFF00; S 0.33 0.1 0.05 #FFFF00 5 20; S 0.4 0.2 0.05 #FFFF00 5 40; "
       "S 0.4 0.35 0.05 #FFFF00 5 5; S 0.33 0.45 0.05 #FFFF00 5 20"},
      {"christmas island",
       "B #1C8A42; P 0 0 1 0 0 1 #0021AD; C 0.5 0.5 0.16 #FFC639; C 0.5 0.5 0.1 #1C8A42; "
       "S 0.12 0.3 0.05 #FFFFFF 7 0 0.45; S 0.25 0.12 0.05 #FFFFFF 7 0 0.45; "
       "S 0.36 0.28 0.05 #FFFFFF 7 0 0.45; S 0.24 0.45 0.05 #FFFFFF 7 0 0.45; "
       "ELL 0.78 0.4 0.12 0.05 #FFC639; LINE 0.7 0.6 0.88 0.22 0.025 #FFC639"},
      {"cocos island",
       "B #008000; C 0.27 0.5 0.2 #FFE000; LINE 0.27 0.66 0.3 0.4 0.03 #008000; "
       "C 0.3 0.38 0.08 #008000; CRES 0.55 0.3 0.1 #FFE000; S 0.84 0.22 0.05 #FFE000 7 0 0.45; "
       "S 0.72 0.5 0.05 #FFE000 7 0 0.45; S 0.84 0.8 0.05 #FFE000 7 0 0.45; "
       "S 0.93 0.5 0.04 #FFE000 7 0 0.45"},
      {"colombia", "HW 2 #FCD116 1 #003893 1 #CE1126"},
      {"comoros",
       "H #FFC61E #FFFFFF #CE1126 #3A75C4; TRI 0.45 #3D8E33; CRES 0.15 0.5 0.17 #FFFFFF; "
       "SLINE 0.25 0.32 0.25 0.68 4 0.03 #FFFFFF"},
      {"cook islands", "ENSIGN #012169; STARS 0.75 0.5 0.24 15 0.035 #FFFFFF"},
      {"corsica", "B #FFFFFF; C 0.5 0.5 0.22 #000000; R 0.3 0.34 0.7 0.42 #FFFFFF; C 0.58 0.56 0.03 #FFFFFF"},
      {"costa rica", "HW 1 #002B7F 1 #FFFFFF 2 #CE1126 1 #FFFFFF 1 #002B7F; C 0.3 0.5 0.1 #FFFFFF"},
      {"croatia",
       "H #FF0000 #FFFFFF #171796; P 0.4 0.28 0.6 0.28 0.6 0.56 0.5 0.68 0.4 0.56 #FFFFFF; "
       "CLIPP 0.4 0.28 0.6 0.28 0.6 0.56 0.5 0.68 0.4 0.56; CHECK 0.4 0.28 0.6 0.68 5 6 #FF0000; NOCLIP"},
      {"cuba", "H #002A8F #FFFFFF #002A8F #FFFFFF #002A8F; TRI 0.45 #CF142B; S 0.15 0.5 0.12 #FFFFFF"},
      {"curacao", "HW 5 #002B7F 1 #F9E814 2 #002B7F; S 0.12 0.14 0.06 #FFFFFF; S 0.22 0.28 0.08 #FFFFFF"},
      {"cyprus",
       "B #FFFFFF; P 0.25 0.45 0.35 0.32 0.55 0.3 0.78 0.22 0.7 0.35 0.6 0.5 0.4 0.55 #D57800; "
       "LINE 0.36 0.66 0.47 0.72 0.025 #4E5B31; LINE 0.64 0.66 0.53 0.72 0.025 #4E5B31"},
      {"czech republic", "HW 1 #FFFFFF 1 #D7141A; TRI 0.5 #11457E"},
      {"democratic republic of congo",
       "B #007FFF; DIAG 0.3 #F7D618; DIAG 0.2 #CE1021; S 0.15 0.2 0.11 #F7D618"},
      {"denmark", "B #C8102E; CROSS 0.36 0.14 #FFFFFF"},
      {"djibouti", "HW 1 #6AB2E7 1 #12AD2B; TRI 0.55 #FFFFFF; S 0.18 0.5 0.09 #D7141A"},
      {"dominica",
       "B #006B3F; CROSS 0.5 0.2 #FCD116; CROSS 0.5 0.13 #000000; CROSS 0.5 0.06 #FFFFFF; "
       "C 0.5 0.5 0.22 #D41C30; STARS 0.5 0.5 0.17 10 0.025 #3C9E3A; C 0.5 0.5 0.07 #8E4E9F"},
      {"dominican republic",
       "B #002D62; R 0.5 0 1 0.5 #CE1126; R 0 0.5 0.5 1 #CE1126; CROSS 0.5 0.14 #FFFFFF; "
       "C 0.5 0.5 0.07 #2E8B3C"},
      {"east timor", "B #DC241F; TRI 0.5 #FFC726; TRI 0.33 #000000; S 0.12 0.5 0.1 #FFFFFF 5 -30"},
      {"ecuador", "HW 2 #FFDD00 1 #034EA2 1 #ED1C24; C 0.5 0.5 0.13 #C69214; EAGLE 0.5 0.43 0.26 #6B4E2A"},
      {"egypt", "H #CE1126 #FFFFFF #000000; EAGLE 0.5 0.5 0.28 #C09300"},
      {"el salvador",
       "H #0F47AF #FFFFFF #0F47AF; RING 0.5 0.5 0.12 0.022 #C9A227; P 0.44 0.56 0.56 0.56 0.5 0.44 #1B8C3C"},
      {"england", "B #FFFFFF; CROSS 0.5 0.2 #CE1124"},
      {"equatorial guinea",
       "H #3E9A00 #FFFFFF #E32118; TRI 0.25 #0073CE; C 0.5 0.45 0.07 #3E9A00; "
       "R 0.49 0.45 0.51 0.6 #8B5A2B"},
      {"eritrea",
       "B #12AD2B; P 0 0.5 1 0.5 1 1 0 1 #4189DD; P 0 0 1 0.5 0 1 #EA0437; "
       "RING 0.25 0.5 0.16 0.03 #FFC726; LINE 0.25 0.38 0.25 0.64 0.025 #FFC726"},
      {"estonia", "H #0072CE #000000 #FFFFFF"},
      {"ethiopia", "H #078930 #FCDD09 #DA121A; C 0.5 0.5 0.23 #0F47AF; PENT 0.5 0.5 0.17 0.025 #FCDD09"},
      {"european union", "B #003399; STARS 0.5 0.5 0.32 12 0.05 #FFCC00"},
      {"falkland islands",
       "ENSIGN #012169; P 0.66 0.3 0.86 0.3 0.86 0.58 0.76 0.72 0.66 0.58 #0072C6; "
       "C 0.76 0.44 0.06 #FFFFFF; R 0.67 0.56 0.85 0.6 #FFFFFF"},
      {"faroe islands", "B #FFFFFF; CROSS 0.36 0.3 #0065BD; CROSS 0.36 0.16 #EF303E"},
      {"fiji",
       "ENSIGN #68BFE5; P 0.66 0.3 0.86 0.3 0.86 0.58 0.76 0.72 0.66 0.58 #FFFFFF; R 0.66 0.3 0.86 0.38 "
       "#CE1126; "
       "R 0.75 0.38 0.77 0.66 #CE1126; R 0.66 0.48 0.86 0.5 #CE1126"},
      {"finland", "B #FFFFFF; CROSS 0.36 0.27 #002F6C"},
      {"france", "V #0055A4 #FFFFFF #EF4135"},
      {"french polynesia",
       "HW 1 #CE1126 2 #FFFFFF 1 #CE1126; C 0.5 0.5 0.17 #FFC726; "
       "CLIP 0 0.52 1 1; C 0.5 0.5 0.17 #083D9C; NOCLIP; R 0.36 0.6 0.64 0.62 #FFFFFF"},
      {"gabon", "H #009E60 #FCD116 #3A75C4"},
      {"galapagos islands", "H #0072C6 #FFFFFF #009A44; C 0.5 0.5 0.1 #F4D03F"},
      {"gambia", "HW 6 #CE1126 1 #FFFFFF 4 #0C1C8C 1 #FFFFFF 6 #3A7728"},
      {"georgia",
       "B #FFFFFF; CROSS 0.5 0.2 #FF0000; XS 0.22 0.22 0.16 #FF0000; XS 0.78 0.22 0.16 #FF0000; "
       "XS 0.22 0.78 0.16 #FF0000; XS 0.78 0.78 0.16 #FF0000"},
      {"germany", "H #000000 #DD0000 #FFCE00"},
      {"ghana", "H #CE1126 #FCD116 #006B3F; S 0.5 0.5 0.14 #000000"},
      {"gibraltar",
       "HW 2 #FFFFFF 1 #DA000C; R 0.38 0.3 0.62 0.6 #DA000C; R 0.45 0.18 0.55 0.3 #DA000C; "
       "R 0.36 0.24 0.42 0.3 #DA000C; R 0.58 0.24 0.64 0.3 #DA000C; R 0.46 0.46 0.54 0.6 #000000; "
       "LINE 0.5 0.7 0.5 0.9 0.025 #F8D80F; C 0.5 0.72 0.045 #F8D80F"},
      {"greece",
       "H #0D5EAF #FFFFFF #0D5EAF #FFFFFF #0D5EAF #FFFFFF #0D5EAF #FFFFFF #0D5EAF; R 0 0 0.37 0.556 #0D5EAF; "
       "CROSSR 0 0 0.37 0.556 0.111 #FFFFFF"},
      {"greenland", "HW 1 #FFFFFF 1 #D00C33; CH 0.37 0.5 0.27 #D00C33 0; CH 0.37 0.5 0.27 #FFFFFF 1"},
      {"grenada",
       "B #CE1126; R 0.1 0.14 0.9 0.86 #007A5E; P 0.1 0.14 0.9 0.14 0.5 0.5 #FCD116; "
       "P 0.1 0.86 0.9 0.86 0.5 0.5 #FCD116; C 0.5 0.5 0.11 #CE1126; S 0.5 0.5 0.07 #FCD116; "
       "SLINE 0.3 0.07 0.7 0.07 3 0.045 #FCD116; SLINE 0.3 0.93 0.7 0.93 3 0.045 #FCD116; "
       "ELL 0.2 0.5 0.04 0.06 #FCD116"},
      {"guam",
       "B #C62139; R 0.04 0.06 0.96 0.94 #00297B; ELL 0.5 0.5 0.19 0.27 #C62139; "
       "ELL 0.5 0.5 0.16 0.24 #87CEEB; CLIP 0 0.55 1 1; ELL 0.5 0.5 0.16 0.24 #E0C080; NOCLIP"},
      {"guatemala",
       "VW 1 #4997D0 1 #FFFFFF 1 #4997D0; RING 0.5 0.5 0.14 0.03 #6C9A3A; C 0.5 0.48 0.05 #2E7D32"},
      {"guernsey", "B #FFFFFF; CROSS 0.5 0.26 #E8112D; CROSS 0.5 0.1 #F9DD16"},
      {"guinea", "V #CE1126 #FCD116 #009460"},
      {"guinea bissau", "HW 1 #FCD116 1 #009E49; R 0 0 0.333 1 #CE1126; S 0.167 0.5 0.12 #000000"},
      {"guyana",
       "B #009E49; P 0 0 1 0.5 0 1 #FFFFFF; P 0 0.04 0.93 0.5 0 0.96 #FCD116; P 0 0 0.5 0.5 0 1 #000000; "
       "P 0 0.06 0.44 0.5 0 0.94 #CE1126"},
      {"haiti",
       "H #00209F #D21034; R 0.38 0.34 0.62 0.66 #FFFFFF; C 0.5 0.48 0.07 #016A16; R 0.42 0.56 0.58 0.62 "
       "#016A16"},
      {"hawaii", "H #FFFFFF #D21034 #00247D #FFFFFF #D21034 #00247D #FFFFFF #D21034; UK 0 0 0.45 0.5"},
      {"honduras",
       "H #00BCE4 #FFFFFF #00BCE4; S 0.5 0.5 0.05 #00BCE4; S 0.38 0.42 0.05 #00BCE4; "
       "S 0.62 0.42 0.05 #00BCE4; S 0.38 0.58 0.05 #00BCE4; S 0.62 0.58 0.05 #00BCE4"},
      {"hong kong", "B #DE2910; FLOWER 0.5 0.5 0.3 5 #FFFFFF"},
      {"hungary", "H #CE2939 #FFFFFF #477050"},
      {"iceland", "B #02529C; CROSS 0.36 0.28 #FFFFFF; CROSS 0.36 0.16 #DC1E35"},
      {"india",
       "H #FF9933 #FFFFFF #138808; RING 0.5 0.5 0.13 0.02 #000080; SPOKES 0.5 0.5 0.13 24 0.006 #000080; "
       "C 0.5 0.5 0.03 #000080"},
      {"indonesia", "H #FF0000 #FFFFFF"},
      {"iran",
       "H #239F40 #FFFFFF #DA0000; C 0.5 0.5 0.1 #DA0000; C 0.5 0.5 0.065 #FFFFFF; R 0.49 0.38 0.51 0.62 "
       "#DA0000"},
      {"iraq",
       "H #CE1126 #FFFFFF #000000; R 0.3 0.47 0.7 0.53 #007A3D; R 0.34 0.38 0.36 0.53 #007A3D; "
       "R 0.46 0.38 0.48 0.53 #007A3D; R 0.58 0.38 0.6 0.53 #007A3D; S 0.42 0.42 0.025 #007A3D; "
       "S 0.54 0.42 0.025 #007A3D"},
      {"ireland", "V #169B62 #FFFFFF #FF883E"},
      {"isle of man", "B #CF142B; TRISK 0.5 0.5 0.3 #FFFFFF"},
      {"israel",
       "B #FFFFFF; R 0 0.1 1 0.25 #0038B8; R 0 0.75 1 0.9 #0038B8; TRIO 0.5 0.5 0.2 0.03 0 #0038B8; "
       "TRIO 0.5 0.5 0.2 0.03 180 #0038B8"},
      {"italy", "V #009246 #FFFFFF #CE2B37"},
      {"ivory coast", "V #F77F00 #FFFFFF #009E60"},
      {"jamaica", "B #009B3A; P 0 0 0.5 0.5 0 1 #000000; P 1 0 0.5 0.5 1 1 #000000; SALT 0.13 #FED100"},
      {"japan", "B #FFFFFF; C 0.5 0.5 0.3 #BC002D"},
      {"jersey",
       "B #FFFFFF; SALT 0.12 #DF112D; P 0.43 0.1 0.57 0.1 0.57 0.26 0.5 0.33 0.43 0.26 #DF112D; "
       "R 0.44 0.04 0.56 0.09 #F9DD16"},
      {"jordan", "H #000000 #FFFFFF #007A3D; TRI 0.5 #CE1126; S 0.16 0.5 0.06 #FFFFFF 7 0 0.45"},
      {"kazakhstan",
       "B #00AFCA; S 0.5 0.42 0.23 #FEC50C 32 0 0.78; C 0.5 0.42 0.14 #FEC50C; "
       "EAGLE 0.5 0.68 0.3 #FEC50C; R 0.04 0 0.09 1 #FEC50C"},
      {"kenya",
       "HW 6 #000000 1 #FFFFFF 6 #BB0000 1 #FFFFFF 6 #006600; LINE 0.38 0.2 0.62 0.8 0.02 #FFFFFF; "
       "LINE 0.62 0.2 0.38 0.8 0.02 #FFFFFF; ELL 0.5 0.5 0.13 0.35 #000000; ELL 0.5 0.5 0.1 0.31 #BB0000; "
       "ELL 0.5 0.5 0.04 0.2 #000000"},
      {"kiribati",
       "HW 1 #CE1126 1 #003F87; CH 0.5 0.5 0.2 #FCD116 0; R 0 0.56 1 0.62 #FFFFFF; "
       "R 0 0.69 1 0.75 #FFFFFF; R 0 0.82 1 0.88 #FFFFFF; R 0 0.95 1 1 #FFFFFF; "
       "P 0.34 0.2 0.5 0.14 0.66 0.2 0.5 0.24 #FCD116"},
      {"kosovo",
       "B #244AA5; P 0.33 0.45 0.45 0.36 0.62 0.42 0.66 0.58 0.55 0.75 0.42 0.72 0.36 0.6 #D0A650; "
       "SARC 0.5 0.58 0.34 6 145 35 0.04 #FFFFFF"},
      {"kuwait", "H #007A3D #FFFFFF #CE1126; P 0 0 0.25 0.333 0.25 0.667 0 1 #000000"},
      {"kyrgyzstan",
       "B #E8112D; S 0.5 0.5 0.3 #FFEF00 40 0 0.75; C 0.5 0.5 0.18 #FFEF00; RING 0.5 0.5 0.12 0.025 #E8112D"},
      {"laos", "HW 1 #CE1126 2 #002868 1 #CE1126; C 0.5 0.5 0.2 #FFFFFF"},
      {"latvia", "HW 2 #9E3039 1 #FFFFFF 2 #9E3039"},
      {"lebanon",
       "HW 1 #ED1C24 2 #FFFFFF 1 #ED1C24; P 0.5 0.26 0.6 0.44 0.4 0.44 #00A651; "
       "P 0.5 0.36 0.64 0.56 0.36 0.56 #00A651; P 0.5 0.46 0.68 0.68 0.32 0.68 #00A651; "
       "R 0.48 0.66 0.52 0.73 #00A651"},
      {"lesotho",
       "HW 3 #00209F 4 #FFFFFF 3 #009543; P 0.5 0.32 0.62 0.6 0.38 0.6 #000000; R 0.35 0.58 0.65 0.62 "
       "#000000"},
      {"liberia",
       "H #BF0A30 #FFFFFF #BF0A30 #FFFFFF #BF0A30 #FFFFFF #BF0A30 #FFFFFF #BF0A30 #FFFFFF #BF0A30; "
       "R 0 0 0.33 0.455 #002868; S 0.167 0.227 0.14 #FFFFFF"},
      {"libya", "HW 1 #E70013 2 #000000 1 #239E46; CRES 0.48 0.5 0.15 #FFFFFF; S 0.56 0.5 0.07 #FFFFFF"},
      {"liechtenstein",
       "H #002B7F #CE1126; P 0.16 0.34 0.18 0.16 0.25 0.26 0.3 0.13 0.35 0.26 0.42 0.16 0.44 0.34 #FFD83D"},
      {"lithuania", "H #FDB913 #006A44 #C1272D"},
      {"luxembourg", "H #ED2939 #FFFFFF #00A1DE"},
      {"macao",
       "B #00785E; FLOWER 0.5 0.55 0.17 3 #FFFFFF; S 0.5 0.18 0.07 #FFDE00; "
       "SARC 0.5 0.4 0.2 4 150 30 0.04 #FFDE00; R 0.34 0.72 0.66 0.75 #FFFFFF; R 0.38 0.79 0.62 0.82 "
       "#FFFFFF"},
      {"madagascar", "HW 1 #FC3D32 1 #007E3A; R 0 0 0.333 1 #FFFFFF"},
      {"madeira", "VW 1 #005BAC 1 #FCD116 1 #005BAC; XS 0.5 0.5 0.4 #FFFFFF; XS 0.5 0.5 0.32 #E4002B"},
      {"malawi",
       "H #000000 #CE1126 #339E35; CLIP 0 0 1 0.334; S 0.5 0.334 0.24 #CE1126 31 0 0.6; "
       "C 0.5 0.334 0.13 #CE1126; NOCLIP"},
      {"malaysia",
       "H #CC0001 #FFFFFF #CC0001 #FFFFFF #CC0001 #FFFFFF #CC0001 #FFFFFF #CC0001 #FFFFFF #CC0001 #FFFFFF "
       "#CC0001 #FFFFFF; R 0 0 0.5 0.571 #010066; CRES 0.2 0.285 0.17 #FFCC00 0.3 0 0.8; "
       "S 0.35 0.285 0.11 #FFCC00 14 0 0.45"},
      {"maldives", "B #D21034; R 0.17 0.25 0.83 0.75 #007E3A; CRES 0.53 0.5 0.16 #FFFFFF 0.35 0 0.8"},
      {"mali", "V #14B53A #FCD116 #CE1126"},
      {"malta", "VW 1 #FFFFFF 1 #CF142B; XS 0.12 0.14 0.16 #9A9A9A; XS 0.12 0.14 0.12 #C8C8C8"},
      {"marshall island",
       "B #003893; P 0 0.98 1 0.27 1 0.44 #DD7500; P 0 0.96 1 0 1 0.25 #FFFFFF; "
       "S 0.22 0.27 0.14 #FFFFFF 24 0 0.45"},
      {"martinique", "HW 1 #00A650 1 #000000; TRI 0.5 #E21E26"},
      {"mauritania",
       "HW 1 #D01C1F 4 #00A95C 1 #D01C1F; CRES 0.5 0.5 0.22 #FFD700 0 -0.35 0.85; S 0.5 0.36 0.07 #FFD700"},
      {"mauritius", "H #EA2839 #1A206D #FFD500 #00A551"},
      {"melilla",
       "B #6FA8DC; P 0.4 0.25 0.6 0.25 0.6 0.55 0.5 0.68 0.4 0.55 #FFFFFF; "
       "P 0.42 0.28 0.58 0.28 0.58 0.54 0.5 0.65 0.42 0.54 #C8102E; R 0.42 0.18 0.58 0.25 #F2C200"},
      {"mexico", "V #006847 #FFFFFF #CE1126; EAGLE 0.5 0.48 0.3 #8B5A2B; ELL 0.5 0.64 0.12 0.035 #4A8F3A"},
      {"micronesia",
       "B #75B2DD; S 0.5 0.24 0.08 #FFFFFF; S 0.32 0.5 0.08 #FFFFFF; S 0.68 0.5 0.08 #FFFFFF; "
       "S 0.5 0.76 0.08 #FFFFFF"},
      {"moldova", "V #0046AE #FFD200 #CC092F; EAGLE 0.5 0.5 0.34 #B07E24"},
      {"monaco", "H #CE1126 #FFFFFF"},
      {"mongolia",
       "V #C4272F #015197 #C4272F; P 0.167 0.14 0.145 0.24 0.189 0.24 #F9CF02; C 0.167 0.3 0.045 #F9CF02; "
       "CRES 0.167 0.36 0.05 #F9CF02 0 -0.4 0.8; R 0.12 0.44 0.214 0.47 #F9CF02; C 0.167 0.6 0.06 #F9CF02; "
       "R 0.12 0.75 0.214 0.78 #F9CF02; R 0.113 0.44 0.128 0.84 #F9CF02; R 0.206 0.44 0.221 0.84 #F9CF02"},
      {"montenegro", "B #D3AE3B; R 0.03 0.045 0.97 0.955 #C40308; EAGLE 0.5 0.5 0.44 #D3AE3B"},
      {"montserrat",
       "ENSIGN #00247D; P 0.66 0.3 0.86 0.3 0.86 0.58 0.76 0.72 0.66 0.58 #00A3E0; "
       "P 0.66 0.54 0.86 0.54 0.86 0.58 0.76 0.72 0.66 0.58 #8B5A2B; XS 0.74 0.42 0.1 #FFFFFF"},
      {"morocco", "B #C1272D; PENT 0.5 0.5 0.25 0.035 #006233"},
      {"mozambique",
       "HW 1 #007168 0.12 #FFFFFF 1 #000000 0.12 #FFFFFF 1 #FCE100; TRI 0.45 #D21034; "
       "S 0.15 0.5 0.12 #FCE100"},
      {"myanmar", "H #FECB00 #34B233 #EA2839; S 0.5 0.55 0.35 #FFFFFF"},
      {"namibia",
       "B #003580; P 0 1 1 0 1 1 #009543; DIAG 0.36 #FFFFFF; DIAG 0.26 #D21034; "
       "S 0.17 0.22 0.14 #FFCE00 12 0 0.55; C 0.17 0.22 0.065 #FFCE00"},
      {"nato",
       "B #004990; RING 0.5 0.5 0.2 0.02 #FFFFFF; S 0.5 0.5 0.3 #FFFFFF 4 0 0.18; "
       "LINE 0.5 0.06 0.5 0.18 0.012 #FFFFFF; LINE 0.5 0.82 0.5 0.94 0.012 #FFFFFF; "
       "LINE 0.2 0.5 0.28 0.5 0.012 #FFFFFF; LINE 0.72 0.5 0.8 0.5 0.012 #FFFFFF"},
      {"nauru", "HW 11 #002B7F 1 #FFC61E 12 #002B7F; S 0.25 0.72 0.11 #FFFFFF 12 0 0.5"},
      {"nepal",
       "NOFRAME; P 0.2 0 0.74 0.5 0.4 0.5 0.78 1 0.2 1 #003893; P 0.24 0.08 0.62 0.46 0.3 0.46 0.68 0.95 "
       "0.24 0.95 #DC143C; "
       "CRES 0.36 0.32 0.08 #FFFFFF 0 -0.45 0.9; S 0.37 0.74 0.1 #FFFFFF 12 0 0.6"},
      {"netherlands", "H #AE1C28 #FFFFFF #21468B"},
      {"new zealand",
       "ENSIGN #012169; S 0.75 0.2 0.07 #FFFFFF; S 0.75 0.2 0.05 #C8102E; S 0.65 0.44 0.07 #FFFFFF; "
       "S 0.65 0.44 0.05 #C8102E; S 0.86 0.4 0.06 #FFFFFF; S 0.86 0.4 0.045 #C8102E; "
       "S 0.75 0.78 0.08 #FFFFFF; S 0.75 0.78 0.06 #C8102E"},
      {"nicaragua",
       "H #0067C6 #FFFFFF #0067C6; P 0.5 0.38 0.59 0.6 0.41 0.6 #1E90FF; RING 0.5 0.52 0.11 0.018 #C9A227"},
      {"niger", "H #E05206 #FFFFFF #0DB02B; C 0.5 0.5 0.1 #E05206"},
      {"nigeria", "V #008751 #FFFFFF #008751"},
      {"niue",
       "B #FEDD00; UK 0 0 0.5 0.5; C 0.25 0.25 0.1 #012169; S 0.25 0.25 0.08 #FEDD00; S 0.25 0.08 0.04 "
       "#FEDD00; "
       "S 0.08 0.25 0.04 #FEDD00; S 0.42 0.25 0.04 #FEDD00; S 0.25 0.42 0.04 #FEDD00"},
      {"norfolk island",
       "VW 7 #007934 9 #FFFFFF 7 #007934; P 0.5 0.12 0.6 0.8 0.4 0.8 #007934; R 0.48 0.8 0.52 0.88 #007934"},
      {"north korea",
       "HW 3 #024FA2 0.5 #FFFFFF 8 #ED1C27 0.5 #FFFFFF 3 #024FA2; C 0.35 0.5 0.17 #FFFFFF; "
       "S 0.35 0.5 0.16 #ED1C27"},
      {"north macedonia",
       "B #D20000; S 0.5 0.5 0.75 #FFE600 8 0 0.1; C 0.5 0.5 0.16 #D20000; C 0.5 0.5 0.13 #FFE600"},
      {"northen cyprus",
       "B #FFFFFF; R 0 0.1 1 0.2 #E30A17; R 0 0.8 1 0.9 #E30A17; CRES 0.42 0.5 0.17 #E30A17; "
       "S 0.53 0.5 0.07 #E30A17"},
      {"northern mariana islands",
       "B #0071BC; RING 0.5 0.5 0.29 0.06 #D96A2B; R 0.46 0.36 0.54 0.72 #A0A0A0; "
       "S 0.5 0.48 0.16 #FFFFFF"},
      {"norway", "B #BA0C2F; CROSS 0.36 0.28 #FFFFFF; CROSS 0.36 0.14 #00205B"},
      {"oman",
       "H #FFFFFF #DB161B #008000; R 0 0 0.25 1 #DB161B; LINE 0.07 0.07 0.18 0.27 0.022 #FFFFFF; "
       "LINE 0.18 0.07 0.07 0.27 0.022 #FFFFFF; LINE 0.125 0.06 0.125 0.26 0.022 #FFFFFF"},
      {"ossetia", "H #FFFFFF #FF0000 #FFDF00"},
      {"pakistan",
       "VW 1 #FFFFFF 3 #01411C; CRES 0.62 0.52 0.3 #FFFFFF 0.22 -0.2 0.84; S 0.72 0.37 0.1 #FFFFFF 5 25"},
      {"palau", "B #4AADD6; C 0.44 0.5 0.3 #FFDE00"},
      {"palestine", "H #000000 #FFFFFF #009736; TRI 0.42 #CE1126"},
      {"panama",
       "B #FFFFFF; R 0.5 0 1 0.5 #D21034; R 0 0.5 0.5 1 #005293; S 0.25 0.25 0.1 #005293; S 0.75 0.75 0.1 "
       "#D21034"},
      {"papua new guinea",
       "B #CE1126; P 0 0 1 1 0 1 #000000; ELL 0.7 0.3 0.13 0.05 #FCD116; "
       "LINE 0.6 0.22 0.8 0.4 0.025 #FCD116; S 0.22 0.58 0.05 #FFFFFF; S 0.32 0.73 0.05 #FFFFFF; "
       "S 0.13 0.73 0.045 #FFFFFF; S 0.22 0.88 0.05 #FFFFFF; S 0.26 0.7 0.025 #FFFFFF"},
      {"paraguay", "H #D52B1E #FFFFFF #0038A8; RING 0.5 0.5 0.11 0.02 #2E7D32; S 0.5 0.5 0.045 #FCD116"},
      {"peru", "V #D91023 #FFFFFF #D91023"},
      {"philippines",
       "HW 1 #0038A8 1 #CE1126; TRI 0.45 #FFFFFF; S 0.14 0.5 0.13 #FCD116 8 0 0.5; C 0.14 0.5 0.06 #FCD116; "
       "S 0.05 0.12 0.04 #FCD116; S 0.05 0.88 0.04 #FCD116; S 0.37 0.5 0.04 #FCD116"},
      {"pitcairn islands",
       "ENSIGN #012169; P 0.66 0.26 0.86 0.26 0.86 0.58 0.76 0.72 0.66 0.58 #3DB54A; "
       "P 0.66 0.26 0.86 0.26 0.86 0.42 0.76 0.5 0.66 0.42 #00A3E0; R 0.75 0.3 0.77 0.6 #F2C200"},
      {"poland", "H #FFFFFF #DC143C"},
      {"portugal",
       "VW 2 #046A38 3 #DA291C; RING 0.4 0.5 0.21 0.045 #FFE900; "
       "P 0.33 0.33 0.47 0.33 0.47 0.58 0.4 0.67 0.33 0.58 #DA291C; "
       "P 0.35 0.36 0.45 0.36 0.45 0.57 0.4 0.63 0.35 0.57 #FFFFFF; C 0.4 0.42 0.025 #003399; "
       "C 0.4 0.5 0.025 #003399; C 0.4 0.57 0.025 #003399"},
      {"puerto rico", "H #ED0000 #FFFFFF #ED0000 #FFFFFF #ED0000; TRI 0.45 #0050F0; S 0.15 0.5 0.12 #FFFFFF"},
      {"qatar", "B #8A1538; SERR 0.28 0.08 9 #FFFFFF"},
      {"rapa nui",
       "B #FFFFFF; CRES 0.5 0.42 0.32 #D52B1E 0 -0.3 0.92; C 0.22 0.46 0.05 #D52B1E; C 0.78 0.46 0.05 "
       "#D52B1E"},
      {"republic of the congo", "B #DC241F; P 0 0 1 0 0 1 #009543; DIAG 0.36 #FBDE4A"},
      {"romania", "V #002B7F #FCD116 #CE1126"},
      {"russia", "H #FFFFFF #0039A6 #D52B1E"},
      {"rwanda",
       "HW 2 #00A1DE 1 #FAD201 1 #20603D; S 0.82 0.26 0.13 #FAD201 24 0 0.6; C 0.82 0.26 0.06 #00A1DE; "
       "C 0.82 0.26 0.045 #FAD201"},
      {"saba island",
       "B #012169; P 0 0 1 0 0.5 0.5 #C8102E; P 0 1 1 1 0.5 0.5 #C8102E; "
       "P 0.5 0.14 0.74 0.5 0.5 0.86 0.26 0.5 #FFFFFF; S 0.5 0.5 0.14 #FCD116"},
      {"sahrawi arab democratic republic",
       "H #000000 #FFFFFF #007A3D; TRI 0.33 #C4111B; CRES 0.52 0.5 0.13 #C4111B; "
       "S 0.58 0.5 0.06 #C4111B"},
      {"saint kitts and nevis",
       "B #009E49; P 0 1 1 0 1 1 #CE1126; DIAG 0.42 #FCD116; DIAG 0.3 #000000; "
       "S 0.36 0.6 0.08 #FFFFFF 5 -35; S 0.64 0.4 0.08 #FFFFFF 5 -35"},
      {"saint lucia",
       "B #65CFFF; P 0.5 0.14 0.76 0.86 0.24 0.86 #FFFFFF; P 0.5 0.22 0.71 0.86 0.29 0.86 #000000; "
       "P 0.5 0.5 0.76 0.86 0.24 0.86 #FCD116"},
      {"saint vincent and the grenadines",
       "VW 1 #002674 2 #FCD022 1 #009E60; P 0.42 0.3 0.46 0.42 0.42 0.54 0.38 0.42 #009E60; "
       "P 0.58 0.3 0.62 0.42 0.58 0.54 0.54 0.42 #009E60; "
       "P 0.5 0.5 0.54 0.62 0.5 0.74 0.46 0.62 #009E60"},
      {"samoa",
       "B #CE1126; R 0 0 0.5 0.5 #002B7F; S 0.25 0.1 0.045 #FFFFFF; S 0.15 0.22 0.045 #FFFFFF; "
       "S 0.35 0.2 0.045 #FFFFFF; S 0.29 0.3 0.025 #FFFFFF; S 0.25 0.4 0.05 #FFFFFF"},
      {"san marino",
       "H #FFFFFF #5EB6E4; P 0.42 0.28 0.58 0.28 0.58 0.6 0.5 0.72 0.42 0.6 #D4AF37; "
       "P 0.44 0.31 0.56 0.31 0.56 0.59 0.5 0.68 0.44 0.59 #5EB6E4; R 0.46 0.4 0.54 0.56 #FFFFFF"},
      {"sao tome and principe",
       "HW 1 #12AD2B 1.5 #FFCE00 1 #12AD2B; TRI 0.3 #D21034; S 0.5 0.5 0.11 #000000; "
       "S 0.72 0.5 0.11 #000000"},
      {"sardinia",
       "B #FFFFFF; CROSS 0.5 0.16 #D81E05; C 0.25 0.24 0.1 #000000; C 0.75 0.24 0.1 #000000; "
       "C 0.25 0.76 0.1 #000000; C 0.75 0.76 0.1 #000000; R 0.19 0.2 0.31 0.23 #FFFFFF; "
       "R 0.69 0.2 0.81 0.23 #FFFFFF; R 0.19 0.72 0.31 0.75 #FFFFFF; R 0.69 0.72 0.81 0.75 #FFFFFF"},
      {"saudi arabia",
       "B #006C35; R 0.22 0.28 0.78 0.34 #FFFFFF; R 0.28 0.39 0.72 0.44 #FFFFFF; "
       "R 0.3 0.28 0.32 0.44 #FFFFFF; R 0.5 0.24 0.52 0.44 #FFFFFF; R 0.68 0.28 0.7 0.44 #FFFFFF; "
       "LINE 0.24 0.66 0.74 0.66 0.025 #FFFFFF; R 0.68 0.6 0.7 0.72 #FFFFFF"},
      {"scotland", "B #005EB8; SALT 0.18 #FFFFFF"},
      {"senegal", "V #00853F #FDEF42 #E31B23; S 0.5 0.5 0.13 #00853F"},
      {"serbia",
       "H #C6363C #0C4076 #FFFFFF; P 0.23 0.22 0.43 0.22 0.43 0.62 0.33 0.74 0.23 0.62 #C6363C; "
       "EAGLE 0.33 0.46 0.3 #FFFFFF; R 0.27 0.13 0.39 0.21 #EDB92E"},
      {"seychelles",
       "B #007A3D; P 0 1 0 0 0.333 0 #003F87; P 0 1 0.333 0 0.667 0 #FCD856; "
       "P 0 1 0.667 0 1 0 1 0.333 #D62828; P 0 1 1 0.333 1 0.667 #FFFFFF"},
      {"sicily", "B #FCDD09; P 0 0 1 0 0 1 #D21034; TRISK 0.5 0.5 0.28 #FCDD09; C 0.5 0.5 0.09 #F1C6A0"},
      {"sierra leone", "H #1EB53A #FFFFFF #0072C6"},
      {"singapore",
       "HW 1 #EF3340 1 #FFFFFF; CRES 0.17 0.25 0.16 #FFFFFF 0.3 0 0.82; "
       "STARS 0.29 0.25 0.09 5 0.035 #FFFFFF"},
      {"sint eustatius",
       "B #000080; P 0.5 0 1 0.5 0.5 1 0 0.5 #C8102E; P 0.5 0.07 0.93 0.5 0.5 0.93 0.07 0.5 #FFFFFF; "
       "S 0.5 0.24 0.08 #FCD116; C 0.5 0.56 0.12 #3A8E3A"},
      {"sint maarten",
       "HW 1 #DC171D 1 #012A87; TRI 0.45 #FFFFFF; C 0.15 0.5 0.1 #FCD116; C 0.15 0.5 0.07 #6FA8DC; "
       "S 0.15 0.33 0.05 #FCD116"},
      {"slovakia",
       "H #FFFFFF #0B4EA2 #EE1C25; P 0.22 0.2 0.44 0.2 0.44 0.62 0.33 0.8 0.22 0.62 #FFFFFF; "
       "P 0.235 0.22 0.425 0.22 0.425 0.61 0.33 0.77 0.235 0.61 #EE1C25; R 0.32 0.27 0.34 0.62 #FFFFFF; "
       "R 0.27 0.34 0.39 0.38 #FFFFFF; R 0.25 0.45 0.41 0.49 #FFFFFF; C 0.33 0.68 0.06 #0B4EA2"},
      {"slovenia",
       "H #FFFFFF #005DA4 #ED1C24; P 0.22 0.2 0.36 0.2 0.36 0.46 0.29 0.54 0.22 0.46 #ED1C24; "
       "P 0.235 0.22 0.345 0.22 0.345 0.45 0.29 0.51 0.235 0.45 #005DA4; P 0.24 0.44 0.29 0.3 0.34 0.44 "
       "#FFFFFF; "
       "S 0.29 0.25 0.02 #FCD116 6"},
      {"solomon islands",
       "B #0051BA; P 0 1 1 0 1 1 #215B33; DIAG 0.08 #FCD116; S 0.1 0.12 0.05 #FFFFFF; "
       "S 0.26 0.12 0.05 #FFFFFF; S 0.18 0.24 0.05 #FFFFFF; S 0.1 0.36 0.05 #FFFFFF; S 0.26 0.36 0.05 "
       "#FFFFFF"},
      {"somalia", "B #4189DD; S 0.5 0.5 0.22 #FFFFFF"},
      {"somaliland", "H #009F4D #FFFFFF #ED1C24; S 0.5 0.5 0.1 #000000; R 0.3 0.12 0.7 0.2 #FFFFFF"},
      {"south africa",
       "HW 1 #E03C31 1 #001489; P 0 0 0.2 0 0.53 0.32 1 0.32 1 0.68 0.53 0.68 0.2 1 0 1 #FFFFFF; "
       "P 0 -0.07 0.13 -0.07 0.48 0.4 1 0.4 1 0.6 0.48 0.6 0.13 1.07 0 1.07 #007749; "
       "P 0 0.15 0.36 0.5 0 0.85 #FFB81C; P 0 0.22 0.29 0.5 0 0.78 #000000"},
      {"south korea",
       "B #FFFFFF; CH 0.5 0.5 0.25 #CD2E3A 0; CH 0.5 0.5 0.25 #0047A0 1; C 0.375 0.5 0.125 #CD2E3A; "
       "C 0.625 0.5 0.125 #0047A0; BARS 0.16 0.2 0.14 35 #000000; BARS 0.84 0.2 0.14 -35 #000000; "
       "BARS 0.16 0.8 0.14 -35 #000000; BARS 0.84 0.8 0.14 35 #000000"},
      {"south sudan",
       "HW 6 #000000 1 #FFFFFF 6 #DA121A 1 #FFFFFF 6 #078930; TRI 0.4 #0F47AF; S 0.12 0.5 0.1 #FCDD09"},
      {"spain",
       "HW 1 #AA151B 2 #F1BF00 1 #AA151B; P 0.22 0.38 0.32 0.38 0.32 0.56 0.27 0.63 0.22 0.56 #AA151B; "
       "R 0.24 0.31 0.3 0.37 #F1BF00; R 0.19 0.38 0.2 0.62 #C0C0C0; R 0.34 0.38 0.35 0.62 #C0C0C0"},
      {"sri lanka",
       "B #FFBE29; R 0.04 0.06 0.14 0.94 #00534E; R 0.14 0.06 0.24 0.94 #EB7400; R 0.28 0.06 0.96 0.94 "
       "#8D153A; "
       "ELL 0.62 0.5 0.17 0.22 #FFBE29; C 0.62 0.36 0.07 #8D153A"},
      {"st barts",
       "B #FFFFFF; R 0.32 0.18 0.68 0.4 #0055A4; R 0.32 0.4 0.68 0.6 #FCD116; "
       "P 0.32 0.6 0.68 0.6 0.68 0.72 0.5 0.84 0.32 0.72 #E30613; S 0.4 0.28 0.04 #FCD116; S 0.6 0.28 0.04 "
       "#FCD116"},
      {"sudan", "H #D21034 #FFFFFF #000000; TRI 0.4 #007229"},
      {"suriname", "HW 2 #377E3F 1 #FFFFFF 4 #B40A2D 1 #FFFFFF 2 #377E3F; S 0.5 0.5 0.17 #ECC81D"},
      {"swaziland",
       "HW 3 #3E5EB9 1 #FFD900 6 #B10C0C 1 #FFD900 3 #3E5EB9; ELL 0.5 0.5 0.32 0.13 #FFFFFF; "
       "CLIP 0.5 0 1 1; ELL 0.5 0.5 0.32 0.13 #000000; NOCLIP; LINE 0.22 0.5 0.78 0.5 0.012 #FFD900"},
      {"sweden", "B #006AA7; CROSS 0.36 0.2 #FECC00"},
      {"switzerland", "B #DA291C; XS 0.5 0.5 0.6 #FFFFFF"},
      {"syria", "H #CE1126 #FFFFFF #000000; S 0.38 0.5 0.09 #007A3D; S 0.62 0.5 0.09 #007A3D"},
      {"taiwan",
       "B #FE0000; R 0 0 0.5 0.5 #000095; S 0.25 0.25 0.17 #FFFFFF 12 0 0.55; C 0.25 0.25 0.09 #000095; "
       "C 0.25 0.25 0.075 #FFFFFF"},
      {"tajikistan",
       "HW 2 #CC0000 3 #FFFFFF 2 #006600; P 0.44 0.52 0.45 0.43 0.5 0.47 0.55 0.43 0.56 0.52 #F8C300; "
       "SARC 0.5 0.5 0.14 7 155 25 0.025 #F8C300"},
      {"tanzania", "B #1EB53A; P 0 1 1 0 1 1 #00A3DD; DIAG 0.32 #FCD116; DIAG 0.22 #000000"},
      {"thailand", "HW 1 #A51931 1 #F4F5F8 2 #2D2A4A 1 #F4F5F8 1 #A51931"},
      {"tibet",
       "SUNBURST 0.5 0.6 12 #D52B1E #003893; P 0 1 0.5 0.56 1 1 #FFFFFF; C 0.5 0.44 0.12 #FCD116; "
       "C 0.5 0.44 0.07 #FFFFFF; R 0 0.94 1 1 #FCD116"},
      {"togo", "H #006A4E #FFCE00 #006A4E #FFCE00 #006A4E; R 0 0 0.4 0.6 #D21034; S 0.2 0.3 0.16 #FFFFFF"},
      {"tokelau",
       "B #00247D; P 0.1 0.72 0.72 0.72 0.62 0.82 0.2 0.82 #FCD116; S 0.82 0.2 0.05 #FFFFFF; "
       "S 0.72 0.32 0.05 #FFFFFF; S 0.88 0.36 0.05 #FFFFFF; S 0.8 0.5 0.05 #FFFFFF"},
      {"tonga", "B #C10000; R 0 0 0.42 0.5 #FFFFFF; XS 0.21 0.25 0.3 #C10000"},
      {"transnistria",
       "HW 1 #D22730 0.6 #00A651 1 #D22730; CRES 0.12 0.19 0.07 #FCD116 0 -0.4 0.85; "
       "S 0.12 0.07 0.025 #FCD116"},
      {"trinidad and tobago", "B #CE1126; DIAG2 0.42 #FFFFFF; DIAG2 0.32 #000000"},
      {"tunisia",
       "B #E70013; C 0.5 0.5 0.25 #FFFFFF; CRES 0.5 0.5 0.19 #E70013; S 0.55 0.5 0.09 #E70013 5 -18"},
      {"turkey", "B #E30A17; CRES 0.4 0.5 0.25 #FFFFFF; S 0.57 0.5 0.1 #FFFFFF 5 -18"},
      {"turkmenistan",
       "B #00843D; R 0.15 0 0.3 1 #C8102E; C 0.225 0.14 0.05 #FFB81C; C 0.225 0.38 0.05 #FFB81C; "
       "C 0.225 0.62 0.05 #FFB81C; C 0.225 0.86 0.05 #FFB81C; CRES 0.44 0.22 0.13 #FFFFFF; "
       "SARC 0.44 0.22 0.2 5 70 -40 0.03 #FFFFFF"},
      {"turks and caicos",
       "ENSIGN #012169; P 0.66 0.3 0.86 0.3 0.86 0.58 0.76 0.72 0.66 0.58 #FCD116; "
       "C 0.71 0.42 0.035 #DE2010; ELL 0.8 0.45 0.03 0.06 #3A8E3A; P 0.7 0.56 0.8 0.56 0.75 0.64 #DE2010"},
      {"tuvalu",
       "ENSIGN #01B3FF; S 0.6 0.2 0.05 #FFCE00; S 0.72 0.32 0.05 #FFCE00; S 0.64 0.55 0.05 #FFCE00; "
       "S 0.86 0.24 0.05 #FFCE00; S 0.8 0.46 0.05 #FFCE00; S 0.91 0.62 0.05 #FFCE00; S 0.7 0.76 0.05 "
       "#FFCE00; "
       "S 0.86 0.86 0.05 #FFCE00; S 0.57 0.88 0.05 #FFCE00"},
      {"uganda",
       "H #000000 #FCDC04 #D90000 #000000 #FCDC04 #D90000; C 0.5 0.5 0.21 #FFFFFF; "
       "ELL 0.5 0.54 0.06 0.12 #000000; C 0.5 0.38 0.035 #D90000; LINE 0.5 0.42 0.5 0.66 0.015 #000000"},
      {"ukraine", "H #0057B7 #FFD700"},
      {"united arab emirates", "H #00732F #FFFFFF #000000; R 0 0 0.25 1 #FF0000"},
      {"united kingdom", "UK 0 0 1 1"},
      {"united nations",
       "B #009EDB; RING 0.5 0.47 0.2 0.018 #FFFFFF; RING 0.5 0.47 0.12 0.018 #FFFFFF; "
       "LINE 0.5 0.27 0.5 0.67 0.012 #FFFFFF; LINE 0.37 0.47 0.63 0.47 0.012 #FFFFFF; "
       "ARC 0.5 0.47 0.28 0.045 105 255 #FFFFFF; ARC 0.5 0.47 0.28 0.045 285 435 #FFFFFF"},
      {"united states",
       "H #B22234 #FFFFFF #B22234 #FFFFFF #B22234 #FFFFFF #B22234 #FFFFFF #B22234 #FFFFFF #B22234 #FFFFFF "
       "#B22234; R 0 0 0.4 0.538 #3C3B6E; SG 0.015 0.02 0.385 0.52 6 5 0.03 #FFFFFF"},
      {"uruguay",
       "H #FFFFFF #0038A8 #FFFFFF #0038A8 #FFFFFF #0038A8 #FFFFFF #0038A8 #FFFFFF; R 0 0 0.36 0.556 #FFFFFF; "
       "S 0.18 0.278 0.17 #FCD116 16 0 0.6; C 0.18 0.278 0.08 #FCD116"},
      {"uzbekistn",
       "HW 10 #0099B5 1 #CE1126 10 #FFFFFF 1 #CE1126 10 #1EB53A; CRES 0.11 0.16 0.11 #FFFFFF; "
       "SG 0.19 0.06 0.37 0.27 4 3 0.025 #FFFFFF"},
      {"vanuatu",
       "B #D21034; R 0 0.5 1 1 #009543; P 0 0 0.06 0 0.5 0.44 1 0.44 1 0.56 0.5 0.56 0.06 1 0 1 #000000; "
       "P 0 0.05 0.48 0.47 1 0.47 1 0.53 0.48 0.53 0 0.95 #FCD116; P 0 0.14 0.42 0.5 0 0.86 #000000; "
       "RING 0.15 0.5 0.1 0.022 #FCD116"},
      {"vatican city",
       "VW 1 #FFE000 1 #FFFFFF; LINE 0.62 0.36 0.88 0.66 0.035 #D4AF37; LINE 0.88 0.36 0.62 0.66 0.035 "
       "#C0C0C0; "
       "R 0.7 0.18 0.8 0.32 #D4AF37; C 0.75 0.15 0.025 #D4AF37"},
      {"venezuela", "H #FFCC00 #00247D #CF142B; SARC 0.5 0.66 0.24 8 155 25 0.035 #FFFFFF"},
      {"vietnam", "B #DA251D; S 0.5 0.5 0.3 #FFFF00"},
      {"virgin islands",
       "B #FFFFFF; EAGLE 0.5 0.5 0.56 #F4C430; P 0.42 0.38 0.58 0.38 0.58 0.58 0.5 0.66 0.42 0.58 #0A3161; "
       "P 0.42 0.38 0.58 0.38 0.58 0.46 0.42 0.46 #FFFFFF; R 0.16 0.4 0.2 0.62 #0A3161; "
       "R 0.8 0.4 0.84 0.62 #0A3161"},
      {"wales", "HW 1 #FFFFFF 1 #00AB39; DRAGON 0.5 0.52 0.7 #D30731"},
      {"yemen", "H #CE1126 #FFFFFF #000000"},
      {"zambia",
       "B #198A00; R 0.75 0.5 0.833 1 #DE2010; R 0.833 0.5 0.917 1 #000000; R 0.917 0.5 1 1 #EF7D00; "
       "EAGLE 0.875 0.28 0.26 #EF7D00"},
      {"zimbabwe",
       "H #319208 #FFD200 #DE2010 #000000 #DE2010 #FFD200 #319208; TRI 0.48 #000000; TRI 0.45 #FFFFFF; "
       "S 0.15 0.5 0.14 #DE2010; P 0.13 0.38 0.18 0.42 0.17 0.6 0.13 0.6 #FFD200"},
  };
  return kRecipes;
}

// Interprets one recipe on one image. The clip and the frame switch are never reset between runs,
// so each recipe needs a new painter; otherwise a CLIP or NOFRAME from the last recipe would leak
// into the next.
class Painter {
 public:
  // The image is borrowed and must outlive the painter. Its size is read once here, and all later
  // scaling from fractions to pixels uses these two numbers.
  Painter(Image& img)
      : img_(img), w_(static_cast<float>(img.width())), h_(static_cast<float>(img.height())) {}

  // Splits the recipe at semicolons and each step at white space, then passes the words to Op. It
  // stops at the first step that fails, but what earlier steps painted stays on the image, so the
  // caller must discard the image on false.
  bool Run(const std::string& recipe, std::string& error) {
    std::stringstream all(recipe);
    std::string op;
    while (std::getline(all, op, ';')) {
      std::stringstream s(op);
      std::vector<std::string> t;
      for (std::string w; s >> w;) t.push_back(w);
      // A step without words is skipped, so a trailing semicolon or two in a row does no harm.
      if (t.empty()) continue;
      // Op sets only the bare reason, and the text of the step is put in front of it here. A bad
      // step such as C 0.5 is reported in quotes, followed by: wrong arguments. The quoted text
      // keeps any blank that followed the previous semicolon.
      if (!Op(t, error)) {
        error = "\"" + op + "\": " + error;
        return false;
      }
    }
    return true;
  }
  // Stays true unless a NOFRAME step runs. DrawFlag reads it after Run, so it has no meaning
  // before the recipe is finished.
  bool frame = true;

 private:
  // Turns recipe fractions into pixels, with y growing downwards. On an image of 600 by 400,
  // At(0.5, 0.25) is (300, 100). Values below 0 or above 1 are allowed, and many shapes use them
  // to reach past the border.
  P At(float x, float y) const { return {x * w_, y * h_}; }
  // Scales sizes by the height in both directions, which keeps circles round and strokes even
  // whatever the proportions of the flag. A radius of 0.3 on an image 400 pixels tall is 120
  // pixels sideways as well as up.
  float Len(float v) const { return v * h_; }

  // The way nearly all steps reach the image, and where the active clip is applied. Only UnionJack
  // calls Fill itself, because it needs a narrower clip of its own. New steps should paint through
  // here, or CLIP will not affect them.
  void Paint(const Sdf& shape, Rgba c) { img_.Fill(shape, c, clip_ ? &*clip_ : nullptr); }

  // Converts two opposite corners to the centre and half sizes that Box takes. On 300 by 200
  // pixels, corners (0, 0) and (0.5, 0.5) give the centre (75, 50) and half sizes 75 and 50. The
  // absolute values let the corners come in either order.
  Sdf FullRect(float x0, float y0, float x1, float y1) const {
    const P a = At(x0, y0), b = At(x1, y1);
    return Box({(a.x + b.x) / 2, (a.y + b.y) / 2}, {std::abs(b.x - a.x) / 2, std::abs(b.y - a.y) / 2});
  }

  // Splits the full height or width in proportion to the weights, whatever they add up to. Weights
  // 2, 1, 1 total 4 and give the bands 0 to 0.5, 0.5 to 0.75 and 0.75 to 1. An empty list paints
  // nothing.
  void Stripes(const std::vector<std::pair<float, Rgba>>& s, bool horizontal) {
    float total = 0;
    for (auto& e : s) total += e.first;
    float at = 0;
    for (auto& e : s) {
      // The running position is kept in weight units and divided only here. Bands must be painted
      // in list order: each one covers the hair by which the one before ran over, so the visible
      // border stays at the exact fraction. The ends go one percent past the picture.
      const float a = at / total, b = (at + e.first) / total;
      // Stripes overlap by a hair so no seam shows between them.
      Paint(horizontal ? FullRect(-0.01f, a, 1.01f, b + 0.002f) : FullRect(a, -0.01f, b + 0.002f, 1.01f),
            e.second);
      at += e.first;
    }
  }

  // Draws the union flag into any rectangle given in fractions, for the full flag as well as for
  // the corner of an ensign. The layers must go from the bottom up: blue field, white diagonals,
  // red diagonals, white cross, red cross.
  void UnionJack(float x0, float y0, float x1, float y1) {
    const P a = At(x0, y0), b = At(x1, y1);
    const float w = b.x - a.x, h = b.y - a.y;
    const Sdf area = Box({(a.x + b.x) / 2, (a.y + b.y) / 2}, {w / 2, h / 2});
    const Sdf* saved = clip_ ? &*clip_ : nullptr;
    // The diagonals and bars below are longer than the rectangle, so they must be cut to it. A
    // clip set by the recipe still counts, hence the intersection. The clip_ member is left as it
    // was, so later steps notice nothing.
    Sdf clip = saved ? Intersect(*saved, area) : area;
    const Rgba blue = Hex("#012169"), red = Hex("#C8102E"), white = Hex("#FFFFFF");
    // The field is the rectangle itself and needs no cutting to it, so only the recipe's own clip
    // is passed.
    img_.Fill(area, blue, saved);
    // One unit in pixels. Segment and Box are given half widths, so 3 * t makes a white diagonal 6
    // units wide and t a red one of 2, while the upright cross gets 10 units of white and 6 of
    // red. At h = 300 a unit is 10 pixels, so these are 60, 20, 100 and 60 pixels.
    const float t = h / 30;  // the flag is 60 x 30 units tall
    img_.Fill(Union(Segment(a, b, 3 * t), Segment({a.x, b.y}, {b.x, a.y}, 3 * t)), white, &clip);
    img_.Fill(Union(Segment(a, b, t), Segment({a.x, b.y}, {b.x, a.y}, t)), red, &clip);
    const P c{(a.x + b.x) / 2, (a.y + b.y) / 2};
    // The half lengths w and h make each bar twice as long as the rectangle, so its ends lie
    // outside and the clip trims them flush with the border.
    img_.Fill(Union(Box(c, {w, 5 * t}), Box(c, {5 * t, h})), white, &clip);
    img_.Fill(Union(Box(c, {w, 3 * t}), Box(c, {3 * t, h})), red, &clip);
  }

  // Draws a bird with two heads from simple shapes, in units of s around the centre c, where
  // negative y is up. The wing tips are at -0.5 and 0.5, so s is the full wingspan in pixels. From
  // the wing tops at -0.38 to the tail at 0.46 it is 0.84 of s tall.
  void Eagle(P c, float s, Rgba col) {
    auto q = [&](float x, float y) { return P{c.x + x * s, c.y + y * s}; };
    Sdf wings =
        Polygon({q(0, -0.12f), q(-0.5f, -0.38f), q(-0.46f, -0.05f), q(-0.34f, 0.1f), q(-0.12f, 0.14f)});
    // The right wing is the left one with the sign of each x turned. Change both lists together,
    // or the bird becomes lopsided.
    wings = Union(
        wings, Polygon({q(0, -0.12f), q(0.5f, -0.38f), q(0.46f, -0.05f), q(0.34f, 0.1f), q(0.12f, 0.14f)}));
    Sdf body = Ellipse(q(0, 0.04f), 0.12f * s, 0.24f * s);
    Sdf head = Union(Circle(q(-0.08f, -0.28f), 0.08f * s), Circle(q(0.08f, -0.28f), 0.08f * s));
    Sdf tail = Polygon({q(-0.1f, 0.22f), q(0.1f, 0.22f), q(0.18f, 0.46f), q(-0.18f, 0.46f)});
    // All the parts are joined first and painted in a single call, so the figure is one silhouette
    // in one colour.
    Paint(Union(Union(wings, body), Union(head, tail)), col);
  }

  // Builds a dragon seen from the side, with its head to the right, in the same local units as
  // Eagle. It reaches from about -0.5 at the tail to 0.52 at the snout, so s is roughly its length
  // in pixels.
  void Dragon(P c, float s, Rgba col) {
    auto q = [&](float x, float y) { return P{c.x + x * s, c.y + y * s}; };
    Sdf body = Ellipse(q(0, 0.05f), 0.3f * s, 0.12f * s);
    Sdf neck = Segment(q(0.2f, 0), q(0.36f, -0.22f), 0.06f * s);
    Sdf head = Ellipse(q(0.42f, -0.26f), 0.1f * s, 0.06f * s);
    Sdf wing = Polygon({q(-0.1f, -0.02f), q(-0.05f, -0.4f), q(0.1f, -0.3f), q(0.15f, -0.02f)});
    Sdf tail = Polyline({q(-0.26f, 0.05f), q(-0.42f, -0.05f), q(-0.46f, -0.2f)}, 0.035f * s);
    Sdf legs = Union(Segment(q(-0.15f, 0.1f), q(-0.2f, 0.3f), 0.04f * s),
                     Segment(q(0.15f, 0.1f), q(0.2f, 0.3f), 0.04f * s));
    Paint(Union(Union(Union(body, neck), Union(head, wing)), Union(tail, legs)), col);
  }

  // Runs one step whose name is t[0]; Run guarantees there is at least one word. A branch takes
  // its arguments through num, col and optional, which share the position i and the flag ok. Some
  // branches paint before the final check, so a step that returns false may already have left
  // marks on the image.
  bool Op(const std::vector<std::string>& t, std::string& error) {
    const std::string& op = t[0];
    // Index of the next unread word, starting after the step name. The readers move it on, and at
    // the end it must equal the word count.
    size_t i = 1;
    bool ok = true;
    // Reads the next word as a number. A missing or unreadable word clears ok and yields 0 instead
    // of leaving the function, so a branch can read all its values in a row and the failure is
    // reported once at the end.
    auto num = [&]() -> float {
      if (i >= t.size()) {
        ok = false;
        return 0;
      }
      try {
        // The index moves on before stof can throw, so a bad word is still consumed. Without the
        // catch, a colour placed where a number belongs would throw out of Op, since stof cannot
        // convert text that starts with a hash sign.
        return std::stof(t[i++]);
      } catch (...) {
        ok = false;
        return 0;
      }
    };
    // Reads the next word as a colour, which must begin with a hash sign. Looking at the first
    // character is fine because words read from a stream are not empty. On failure the index does
    // not move, so a loop that calls this must also test ok or it would never end.
    auto col = [&]() -> Rgba {
      if (i >= t.size() || t[i][0] != '#') {
        ok = false;
        return {};
      }
      return Hex(t[i++]);
    };
    // Reads a trailing value that may be left out. Such values are told apart by position alone,
    // so to set the third, the first two must be written as well. A word that is present but
    // unreadable still fails the step.
    auto optional = [&](float fallback) { return i < t.size() ? num() : fallback; };
    if (op == "B") {
      // The rectangle overshoots the picture by a tenth on each side, so none of its edges can
      // show at the border.
      Paint(FullRect(-0.1f, -0.1f, 1.1f, 1.1f), col());
    } else if (op == "H" || op == "V") {
      // Each colour gets weight 1, so the stripes are equal: two colours fill 0 to 0.5 and 0.5 to
      // 1. H stacks them from top to bottom and V sets them from left to right.
      std::vector<std::pair<float, Rgba>> s;
      while (ok && i < t.size()) s.push_back({1, col()});
      Stripes(s, op == "H");
    } else if (op == "HW" || op == "VW") {
      std::vector<std::pair<float, Rgba>> s;
      // Takes pairs of weight and colour until the words run out. Weights 2, 1, 2 total 5, which
      // puts the middle stripe from 0.4 to 0.6. A weight without a colour after it clears ok, ends
      // the loop and fails the step.
      while (ok && i < t.size()) {
        const float w = num();
        s.push_back({w, col()});
      }
      Stripes(s, op == "HW");
    } else if (op == "R") {
      // The values are read as separate declarators on purpose worth keeping: these are evaluated
      // from left to right. Written straight into a function call as several num() arguments,
      // their order would be up to the compiler and coordinates could be swapped. The same holds
      // for the other steps.
      const float x0 = num(), y0 = num(), x1 = num(), y1 = num();
      Paint(FullRect(x0, y0, x1, y1), col());
    } else if (op == "C") {
      const float x = num(), y = num(), r = num();
      Paint(Circle(At(x, y), Len(r)), col());
    } else if (op == "ELL") {
      // Both radii are fractions of the height, even the horizontal one, so equal values give a
      // circle on a flag of any proportion.
      const float x = num(), y = num(), rx = num(), ry = num();
      Paint(Ellipse(At(x, y), Len(rx), Len(ry)), col());
    } else if (op == "RING") {
      // Recipes state the whole thickness of a stroke, and it is halved before it goes to the
      // shape helper. LINE, SALT, DIAG, SPOKES, PENT and ARC do the same.
      const float x = num(), y = num(), r = num(), th = num();
      Paint(Ring(At(x, y), Len(r), Len(th) / 2), col());
    } else if (op == "CH") {
      const float x = num(), y = num(), r = num();
      const Rgba c = col();
      const float side = num();
      const P p = At(x, y);
      // Paints half a disc, cut level at its centre: side 0 keeps the upper half, any other number
      // the lower. The rectangle reaches a full width and height past the picture, so only its
      // edge at y does the cutting. Two such steps with sides 0 and 1 make a disc in two colours.
      const Sdf half = side == 0 ? FullRect(-1, -1, 2, y) : FullRect(-1, y, 2, 2);
      Paint(Intersect(Circle(p, Len(r)), half), c);
    } else if (op == "S") {
      const float x = num(), y = num(), r = num();
      const Rgba c = col();
      // Without extras this is an upright star with five points. The default ratio 0.382 between
      // inner and outer radius is that of the regular pentagram, whose edges line up. With 16 0
      // 0.62 and a radius of 0.13, the star has 16 points and its notches lie at 0.13 * 0.62 =
      // 0.0806 of the height.
      const float n = optional(5), rot = optional(0), inner = optional(0.382f);
      Paint(Polygon(StarPoints(At(x, y), Len(r), Len(r) * inner, static_cast<int>(n), rot)), c);
    } else if (op == "CROSS") {
      const float x = num(), th = num();
      const Rgba c = col();
      const P p = At(x, 0.5f);
      // The level bar is always at mid height, and only the upright one moves with x. Both are far
      // longer than the picture, so their ends stay hidden even if x is off centre. The thickness
      // is a part of the height for both, which makes the bars equally wide.
      Paint(Union(Box(p, {Len(th) / 2, h_}), Box(p, {w_ * 2, Len(th) / 2})), c);
    } else if (op == "CROSSR") {
      // A cross whose arms end at the edges of the given rectangle, where CROSS runs through the
      // whole flag. On a flag with nine stripes, a thickness of 0.111 makes the arms as wide as
      // one stripe.
      const float x0 = num(), y0 = num(), x1 = num(), y1 = num(), th = num();
      const P a = At(x0, y0), b = At(x1, y1), m{(a.x + b.x) / 2, (a.y + b.y) / 2};
      Paint(Union(Box(m, {Len(th) / 2, (b.y - a.y) / 2}), Box(m, {(b.x - a.x) / 2, Len(th) / 2})), col());
    } else if (op == "XS") {
      const float x = num(), y = num(), s = num();
      const P p = At(x, y);
      // The arms are s long and a third of that thick, which makes a cross of five equal squares.
      // For s = 0.6 that is 0.6 of the height long and 0.2 thick.
      Paint(Union(Box(p, {Len(s) / 6, Len(s) / 2}), Box(p, {Len(s) / 2, Len(s) / 6})), col());
    } else if (op == "SALT") {
      const float th = num();
      // The strokes join opposite corners, so their angle follows the proportions of the image,
      // while their width depends on the height alone.
      Paint(Union(Segment(At(0, 0), At(1, 1), Len(th) / 2), Segment(At(0, 1), At(1, 0), Len(th) / 2)), col());
    } else if (op == "DIAG" || op == "DIAG2") {
      const float th = num();
      // DIAG rises from the bottom left and DIAG2 falls from the top left. Moving both ends out by
      // the same fraction keeps the line on the corners, as (-0.1, 1.1) and (1.1, -0.1) still pass
      // through (0, 1) and (1, 0), and it takes the ends of a wide band out of sight.
      const Sdf s = op == "DIAG" ? Segment(At(-0.1f, 1.1f), At(1.1f, -0.1f), Len(th) / 2)
                                 : Segment(At(-0.1f, -0.1f), At(1.1f, 1.1f), Len(th) / 2);
      Paint(s, col());
    } else if (op == "TRI") {
      const float x = num();
      // The base is the whole left edge and the tip is at mid height, with x as its distance from
      // that edge in parts of the width.
      Paint(Polygon({At(0, 0), At(x, 0.5f), At(0, 1)}), col());
    } else if (op == "P" || op == "CLIPP") {
      std::vector<P> pts;
      // Takes coordinate pairs until a colour or the end. An odd number of coordinates is caught:
      // in P the colour is then read as a number and fails, and in CLIPP one word is left over for
      // the check at the end.
      while (ok && i + 1 < t.size() && t[i][0] != '#') {
        const float x = num(), y = num();
        pts.push_back(At(x, y));
      }
      // Fewer than three points enclose no area, so the step is refused. This must stand before
      // the polygon is built, as both uses below depend on ok.
      if (pts.size() < 3) ok = false;
      if (op == "P") {
        const Rgba c = col();
        if (ok) Paint(Polygon(pts), c);
      } else if (ok) {
        // Replaces the current clip and is not intersected with it. It applies to all later steps
        // until the next CLIP, CLIPP or NOCLIP.
        clip_ = Polygon(pts);
      }
    } else if (op == "CRES") {
      const float x = num(), y = num(), r = num();
      const Rgba c = col();
      // The shift and the size of the disc that is cut out are given as multiples of the radius,
      // so a crescent keeps its form when scaled. The horns point the way the disc is shifted: a
      // positive dx opens it to the right, a negative dy upwards.
      const float dx = optional(0.3f), dy = optional(0), k = optional(0.82f);
      const P p = At(x, y);
      // With the defaults and a radius of 100 pixels, the cutting disc has radius 82 and sits 30
      // to the right. It spans -52 to 112, so 48 pixels are left on the left side and nothing on
      // the right, where the crescent opens.
      Paint(Subtract(Circle(p, Len(r)), Circle({p.x + dx * Len(r), p.y + dy * Len(r)}, Len(r) * k)), c);
    } else if (op == "UK") {
      const float x0 = num(), y0 = num(), x1 = num(), y1 = num();
      // Draws only if all four numbers were read, since zeros put in for missing ones would give a
      // wrong or empty rectangle.
      if (ok) UnionJack(x0, y0, x1, y1);
    } else if (op == "ENSIGN") {
      Paint(FullRect(-0.1f, -0.1f, 1.1f, 1.1f), col());
      // The union flag fills the upper left quarter and has to come after the field, which would
      // cover it. Emblems follow as separate steps of the recipe.
      UnionJack(0, 0, 0.5f, 0.5f);
    } else if (op == "EAGLE" || op == "DRAGON") {
      const float x = num(), y = num(), s = num();
      const Rgba c = col();
      // Both figures take their size from the height of the flag, so an eagle of size 0.5 has a
      // wingspan of half the height.
      if (ok) (op == "EAGLE" ? Eagle(At(x, y), Len(s), c) : Dragon(At(x, y), Len(s), c));
    } else if (op == "LINE") {
      const float x0 = num(), y0 = num(), x1 = num(), y1 = num(), th = num();
      Paint(Segment(At(x0, y0), At(x1, y1), Len(th) / 2), col());
    } else if (op == "MAPLE") {
      const float x = num(), y = num(), s = num();
      // Outline of the leaf, starting at the top tip and going clockwise down the right side,
      // round the stem and up the left. After the tip, the second half mirrors the first in
      // reverse order, so a change to one point needs the same change to its twin. The order
      // matters because Polygon joins neighbours.
      static const float kLeaf[][2] = {
          {0, -1},          {0.13f, -0.73f},  {0.3f, -0.8f},    {0.24f, -0.35f}, {0.45f, -0.58f},
          {0.52f, -0.42f},  {0.78f, -0.47f},  {0.7f, -0.2f},    {0.85f, -0.12f}, {0.45f, 0.2f},
          {0.52f, 0.38f},   {0.06f, 0.32f},   {0.06f, 0.75f},   {-0.06f, 0.75f}, {-0.06f, 0.32f},
          {-0.52f, 0.38f},  {-0.45f, 0.2f},   {-0.85f, -0.12f}, {-0.7f, -0.2f},  {-0.78f, -0.47f},
          {-0.52f, -0.42f}, {-0.45f, -0.58f}, {-0.24f, -0.35f}, {-0.3f, -0.8f},  {-0.13f, -0.73f}};
      const P c = At(x, y);
      std::vector<P> pts;
      // The points reach 0.85 to each side, so the factor of one half makes the leaf 0.85 of s
      // wide. From -1 to 0.75 it is 0.875 of s tall; for s = 0.62 that is about 0.54 of the flag's
      // height.
      for (auto& v : kLeaf) pts.push_back({c.x + v[0] * Len(s) * 0.5f, c.y + v[1] * Len(s) * 0.5f});
      Paint(Polygon(pts), col());
    } else if (op == "STARS") {
      const float x = num(), y = num(), R = num(), n = num(), r = num();
      const Rgba c = col();
      const P p = At(x, y);
      for (int k = 0; ok && k < static_cast<int>(n); ++k) {
        // The first star is at the top, and the rest follow clockwise because y grows downwards.
        // With 12 stars the step is 30 degrees, so star 3 is at 0 degrees, on the far right. The
        // loop runs only if n is at least 1, so the division is never by zero. The stars
        // themselves all stay upright.
        const float a = (k * 360.0f / n - 90) * 3.14159265f / 180.0f;
        const P s{p.x + Len(R) * std::cos(a), p.y + Len(R) * std::sin(a)};
        Paint(Polygon(StarPoints(s, Len(r), Len(r) * 0.382f, 5, 0)), c);
      }
    } else if (op == "SARC") {
      const float x = num(), y = num(), R = num(), n = num(), a0 = num(), a1 = num(), r = num();
      const Rgba c = col();
      const P p = At(x, y);
      for (int k = 0; ok && k < static_cast<int>(n); ++k) {
        // Spreads the stars so that the first and last fall on the two given angles. A single star
        // goes to the middle, as k / (n - 1) would be zero divided by zero.
        const float f = n > 1 ? k / (n - 1) : 0.5f;
        const float a = (a0 + (a1 - a0) * f) * 3.14159265f / 180.0f;
        // Subtracting the sine makes angles run counterclockwise from the right, unlike in STARS.
        // Eight stars from 155 to 25 degrees therefore pass over the top from left to right, about
        // 18.6 degrees apart.
        const P s{p.x + Len(R) * std::cos(a), p.y - Len(R) * std::sin(a)};
        Paint(Polygon(StarPoints(s, Len(r), Len(r) * 0.382f, 5, 0)), c);
      }
    } else if (op == "SLINE") {
      const float x0 = num(), y0 = num(), x1 = num(), y1 = num(), n = num(), r = num();
      const Rgba c = col();
      for (int k = 0; ok && k < static_cast<int>(n); ++k) {
        // Both ends of the line carry a star. Four stars from y 0.32 to 0.68 stand at 0.32, 0.44,
        // 0.56 and 0.68. A lone star is put halfway to avoid dividing by zero.
        const float f = n > 1 ? k / (n - 1) : 0.5f;
        Paint(Polygon(StarPoints(At(x0 + (x1 - x0) * f, y0 + (y1 - y0) * f), Len(r), Len(r) * 0.382f, 5, 0)),
              c);
      }
    } else if (op == "SG") {
      const float x0 = num(), y0 = num(), x1 = num(), y1 = num(), cols = num(), rows = num(), r = num();
      const Rgba c = col();
      for (int row = 0; ok && row < static_cast<int>(rows); ++row)
        for (int k = 0; k < static_cast<int>(cols); ++k) {
          // Each star sits in the middle of its cell, not on the edge of the area. With 6 columns
          // from 0.015 to 0.385, a cell is about 0.0617 wide and the first star is at about 0.046.
          // With 5 rows from 0.02 to 0.52, the first row is at 0.07.
          const float fx = (k + 0.5f) / cols, fy = (row + 0.5f) / rows;
          Paint(Polygon(
                    StarPoints(At(x0 + (x1 - x0) * fx, y0 + (y1 - y0) * fy), Len(r), Len(r) * 0.382f, 5, 0)),
                c);
        }
    } else if (op == "CHECK") {
      const float x0 = num(), y0 = num(), x1 = num(), y1 = num(), cols = num(), rows = num();
      const Rgba c = col();
      for (int row = 0; ok && row < static_cast<int>(rows); ++row)
        for (int k = 0; k < static_cast<int>(cols); ++k) {
          // Paints only cells whose row and column add up to an even number, starting with the top
          // left one. The others are left alone, so the second colour has to be on the image
          // beforehand. A grid of 5 by 6 gets 15 painted cells.
          if ((row + k) % 2 != 0) continue;
          const float ax = x0 + (x1 - x0) * k / cols, ay = y0 + (y1 - y0) * row / rows;
          Paint(FullRect(ax, ay, ax + (x1 - x0) / cols, ay + (y1 - y0) / rows), c);
        }
    } else if (op == "FLOWER") {
      const float x = num(), y = num(), r = num(), n = num();
      const Rgba c = col();
      const P p = At(x, y);
      // The shape begins as a small hub, and each turn of the loop adds a stem and a round end to
      // it. The first petal points straight up and the others follow clockwise.
      Sdf petals = Circle(p, Len(r) * 0.12f);
      for (int k = 0; ok && k < static_cast<int>(n); ++k) {
        const float a = (k * 360.0f / n - 90) * 3.14159265f / 180.0f;
        const P e{p.x + Len(r) * 0.55f * std::cos(a), p.y + Len(r) * 0.55f * std::sin(a)};
        petals = Union(petals, Segment(p, e, Len(r) * 0.2f));
        // A circle of 0.3 of the radius at a distance of 0.6 reaches 0.9, so the flower is a
        // little smaller than the radius in the recipe.
        petals = Union(petals, Circle({p.x + Len(r) * 0.6f * std::cos(a), p.y + Len(r) * 0.6f * std::sin(a)},
                                      Len(r) * 0.3f));
      }
      Paint(petals, c);
    } else if (op == "SPOKES") {
      const float x = num(), y = num(), r = num(), n = num(), th = num();
      const Rgba c = col();
      const P p = At(x, y);
      for (int k = 0; ok && k < static_cast<int>(n); ++k) {
        // The first spoke points right and the rest are evenly spaced, 15 degrees apart for 24.
        // The spokes meet at the centre, where a later disc can cover the join.
        const float a = k * 2 * 3.14159265f / n;
        Paint(Segment(p, {p.x + Len(r) * std::cos(a), p.y + Len(r) * std::sin(a)}, Len(th) / 2), c);
      }
    } else if (op == "TRISK") {
      const float x = num(), y = num(), r = num();
      const Rgba c = col();
      const P p = At(x, y);
      Sdf legs = Circle(p, Len(r) * 0.14f);
      for (int k = 0; k < 3; ++k) {
        // Angle a points along the upper leg, and b is a quarter turn further for the lower leg.
        // The first leg goes straight up and its foot turns right, so the figure runs clockwise.
        // The feet end at 0.75 out and 0.45 across, about 0.87 of the radius from the centre.
        const float a = (-90 + k * 120.0f) * 3.14159265f / 180.0f, b = a + 3.14159265f / 2;
        const P knee{p.x + Len(r) * 0.75f * std::cos(a), p.y + Len(r) * 0.75f * std::sin(a)};
        const P foot{knee.x + Len(r) * 0.45f * std::cos(b), knee.y + Len(r) * 0.45f * std::sin(b)};
        legs = Union(legs, Polyline({p, knee, foot}, Len(r) * 0.1f));
      }
      Paint(legs, c);
    } else if (op == "TRIO") {
      const float x = num(), y = num(), r = num(), th = num(), rot = num();
      const Rgba c = col();
      // A star with three points yields six corners, tips and notches in turn. Taking every second
      // one leaves the three tips, which form the triangle. The inner radius has no effect on the
      // result.
      const auto outer = StarPoints(At(x, y), Len(r), Len(r) * 0.5f, 3, rot);
      std::vector<P> tri{outer[0], outer[2], outer[4]};
      // Cuts a smaller copy out of the triangle to leave an outline. The whole thickness goes
      // inwards, so the tips keep their radius. Drawing it twice with rotations of 0 and 180 gives
      // a star with six points.
      Paint(Subtract(Polygon(tri), Offset(Polygon(tri), -Len(th))), c);
    } else if (op == "PENT") {
      const float x = num(), y = num(), r = num(), th = num();
      const Rgba c = col();
      // Equal inner and outer radii put all ten corners on one circle, and the even ones are the
      // five tips, 72 degrees apart.
      const auto pts = StarPoints(At(x, y), Len(r), Len(r), 5, 0);
      std::vector<P> tips{pts[0], pts[2], pts[4], pts[6], pts[8]};
      Sdf star = Segment(tips[0], tips[2], Len(th) / 2);
      // Joins each tip to the next but one: 0 to 2, 1 to 3, 2 to 4, 3 to 0 and 4 to 1. The
      // remainder brings the count back to the start. These are strokes and not a filled star, so
      // the background shows through the middle.
      for (int k = 1; k < 5; ++k) star = Union(star, Segment(tips[k], tips[(k + 2) % 5], Len(th) / 2));
      Paint(star, c);
    } else if (op == "SERR") {
      const float x = num(), d = num(), n = num();
      const Rgba c = col();
      // Builds a field along the left side with a toothed right edge: x is the bottom of the
      // notches and x + d the tips. For x 0.25, d 0.1 and 5 teeth, the edge runs from (0.25, 0) to
      // (0.35, 0.1), back to (0.25, 0.2) and so on. The points must stay in this order, or the
      // outline would cross itself.
      std::vector<P> pts{At(-0.1f, -0.1f), At(x, -0.1f)};
      for (int k = 0; ok && k < static_cast<int>(n); ++k) {
        pts.push_back(At(x, k / n));
        pts.push_back(At(x + d, (k + 0.5f) / n));
      }
      // The loop ends at the last tip, so this point closes that tooth. The two after it lead
      // below the picture and back to the left, beyond the border.
      pts.push_back(At(x, 1.0f));
      pts.push_back(At(x, 1.1f));
      pts.push_back(At(-0.1f, 1.1f));
      Paint(Polygon(pts), c);
    } else if (op == "SUNBURST") {
      const float x = num(), y = num(), n = num();
      const Rgba a = col(), b = col();
      const P p = At(x, y);
      Paint(FullRect(-0.1f, -0.1f, 1.1f, 1.1f), a);
      for (int k = 0; ok && k < static_cast<int>(n); ++k) {
        // Odd wedges are skipped and keep the first colour from the fill above; even ones get the
        // second. With n = 12 each wedge is 30 degrees and six are painted. For an odd n the first
        // and last wedge would both be painted and merge into one.
        if (k % 2) continue;
        const float a0 = k * 2 * 3.14159265f / n, a1 = (k + 1) * 2 * 3.14159265f / n;
        // Each ray is a triangle with a straight outer side, which comes closer to the centre than
        // its corners. Three widths keep that side out of the picture: for 12 wedges it is still
        // about 2.9 widths away.
        const float far = w_ * 3;
        Paint(Polygon({p,
                       {p.x + far * std::cos(a0), p.y + far * std::sin(a0)},
                       {p.x + far * std::cos(a1), p.y + far * std::sin(a1)}}),
              b);
      }
    } else if (op == "ARC") {
      // The angles are in degrees and go to Arc unchanged. The end may exceed 360 so that it stays
      // above the start: 285 to 435 is a sweep of 150 degrees across zero.
      const float x = num(), y = num(), r = num(), th = num(), a0 = num(), a1 = num();
      Paint(Arc(At(x, y), Len(r), Len(th) / 2, a0, a1), col());
    } else if (op == "BARS") {
      const float x = num(), y = num(), s = num(), rot = num();
      const Rgba c = col();
      const P p = At(x, y);
      const float k = rot * 3.14159265f / 180.0f;
      for (int b = -1; b <= 1; ++b) {
        // Moves the outer bars away from the middle one at right angles to their length; with rot
        // 0 that is straight up and down. This direction has to agree with the way Box turns the
        // bars, or the stack would be skewed. The centres are 0.3 of s apart and each bar is 0.18
        // thick, which leaves gaps of 0.12.
        const P q{p.x + std::sin(k) * b * Len(s) * 0.3f, p.y + std::cos(k) * b * Len(s) * 0.3f};
        Paint(Box(q, {Len(s) * 0.5f, Len(s) * 0.09f}, 0, rot), c);
      }
    } else if (op == "CLIP") {
      const float x0 = num(), y0 = num(), x1 = num(), y1 = num();
      // Takes the place of any clip already set, rectangle or polygon alike. It only limits steps
      // that come later; what is already painted stays.
      clip_ = FullRect(x0, y0, x1, y1);
    } else if (op == "NOCLIP") {
      // Opens the whole image again. It does not bring back an earlier clip, since only one is
      // ever held.
      clip_.reset();
    } else if (op == "NOFRAME") {
      // For flags that do not fill a rectangle. The frame would otherwise lay its sheen and dark
      // edge over the unpainted parts as well. It may stand anywhere in a recipe, as it is only
      // read at the end.
      frame = false;
    } else {
      error = "unknown step " + op;
      return false;
    }
    // Catches missing and unreadable values through ok, and surplus ones through the index. A C
    // step with another number after its colour has six words but reads stop at index 5, so it is
    // refused instead of ignoring the extra.
    if (!ok || i != t.size()) {
      error = "wrong arguments";
      return false;
    }
    return true;
  }

  // Borrowed, not owned.
  Image& img_;
  float w_, h_;
  // Area that later steps may paint, in pixels of the image. Empty means no limit, which Paint
  // passes on as a null pointer.
  std::optional<Sdf> clip_;
};

}  // namespace

// Returns the recipe for an exactly matching key, or null if there is none, so callers must check
// before using it. The text belongs to the program, stays valid throughout and must not be freed.
const char* FlagRecipe(std::string_view country) {
  auto it = Recipes().find(country);
  return it == Recipes().end() ? nullptr : it->second;
}

// Paints a recipe as a picture of w by h pixels. On false, error says which step failed and out is
// untouched; on true, out is replaced and error is left as the caller passed it. The recipe is
// plain text, so it need not come from the table.
bool DrawFlag(const std::string& recipe, int w, int h, Image& out, std::string& error) {
  // The flag is painted at three times the width and height, so nine painted pixels stand behind
  // each final one and edges come out smoother. For 120 by 80 that means 360 by 240. Raising it
  // costs memory and time with its square.
  constexpr int kSuper = 3;
  Image big(w * kSuper, h * kSuper);
  Painter painter(big);
  // A failed recipe may be half painted, but only on this temporary image, which is dropped here.
  if (!painter.Run(recipe, error)) return false;
  // Has to use the same factor as the enlargement to get back to w by h. The finish below is added
  // afterwards, so its sizes are in final pixels and the edge line is not thinned by the
  // shrinking.
  Image flag = big.Downsample(kSuper);
  if (painter.frame) {
    // Rounded corners, a soft sheen over the top half and a thin darker edge: flags sit like stickers.
    const float r = h * 0.14f;
    // This one shape covers the whole picture apart from the rounded corners, and it serves the
    // mask, the sheen and the edge, so all three fit each other. At a height of 80 the corner
    // radius is 11.2 pixels.
    const Sdf shape = Box({w / 2.0f, h / 2.0f}, {w / 2.0f, h / 2.0f}, r);
    flag.Mask(shape);
    Image sheen(w, h);
    // White whose opacity falls evenly from 0.16 at the top to 0 at half height. For h = 80 it is
    // 0.08 at y = 20. The lower limit of zero keeps the bottom half from getting a negative
    // opacity. Filling through the shape keeps the sheen off the corners that the mask cut away.
    sheen.FillWith(shape, [&](P p) { return Rgba{1, 1, 1, std::max(0.0f, 0.16f * (1 - p.y / (h * 0.5f)))}; });
    flag.Over(sheen, 0, 0);
    Image edge(w, h);
    // Subtracting a copy that is one pixel smaller leaves a rim one pixel wide just inside the
    // border. It is black at 0.22 opacity, so it darkens the colours of the flag without hiding
    // them. It goes on after the sheen and is not lightened by it.
    edge.Fill(Subtract(shape, Offset(shape, -1.0f)), Rgba{0, 0, 0, 0.22f});
    flag.Over(edge, 0, 0);
  }
  // The only place where out is written, so a caller never sees an unfinished flag.
  out = std::move(flag);
  return true;
}

}  // namespace sprites
