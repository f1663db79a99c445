/*
 * Holds the one shared instance of each list structure, initially empty.
 */
#include "filelist/file_list.h"

namespace filelist {

FileList file_list;
bool mdv_present = false;
PlayQueue play_queue;
DirHistory dir_history;

}  // namespace filelist
