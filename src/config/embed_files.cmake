# Writes an assembly file that embeds every file below DIST with .incbin and a table of
# {path, begin, end} for the C++ side (embedded_files.h).
file(GLOB_RECURSE files RELATIVE ${DIST} ${DIST}/*)
list(SORT files)
list(LENGTH files count)

set(data "")
set(table "")
set(index 0)
foreach(file IN LISTS files)
  string(REPLACE "\\" "\\\\" escaped_path "${DIST}/${file}")
  string(REPLACE "\"" "\\\"" escaped_path "${escaped_path}")
  string(REPLACE "\\" "\\\\" escaped_name "/${file}")
  string(REPLACE "\"" "\\\"" escaped_name "${escaped_name}")
  string(APPEND data
    "        .section .rodata.velmora_files,\"a\",@progbits\n"
    "        .balign 16\n"
    "velmora_file_${index}_begin:\n"
    "        .incbin \"${escaped_path}\"\n"
    "velmora_file_${index}_end:\n"
    "        .section .rodata.velmora_names,\"aMS\",@progbits,1\n"
    "velmora_file_${index}_name:\n"
    "        .asciz \"${escaped_name}\"\n")
  string(APPEND table
    "        .quad velmora_file_${index}_name, velmora_file_${index}_begin, velmora_file_${index}_end\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUT}
  "/* Generated from the front-end build; do not edit. */\n"
  "${data}"
  "        .section .data.rel.ro.velmora_files,\"aw\",@progbits\n"
  "        .balign 8\n"
  "        .globl velmora_embedded_files\n"
  "velmora_embedded_files:\n"
  "${table}"
  "        .globl velmora_embedded_file_count\n"
  "velmora_embedded_file_count:\n"
  "        .quad ${count}\n"
  "        .section .note.GNU-stack,\"\",@progbits\n")
