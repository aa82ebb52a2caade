# onx_headers(target [subfolder]): the target's headers are included by their folder from one root, as
# "device/Client.h". Each target gets a root of its own in the build tree that holds only its folder (a
# link), so a target reaches the headers of what it links and of nothing else.
function(onx_headers target)
  set(source ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 1)
    set(source ${source}/${ARGV1})
  endif()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${source})
  if(WIN32)
    # Symbolic links need extra rights there; the whole tree is the root instead.
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    return()
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${source} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
