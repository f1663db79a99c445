#include "song/song_info.h"

namespace song {

SongInfo song_info;

}  // namespace song
