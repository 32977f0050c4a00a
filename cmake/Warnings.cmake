# t4_warnings(target): the project's warning set, errors when T4_WERROR is on.
function(t4_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # g++ 12 reports std::string's own copies as overlapping when it inlines them at -O3
  # (-Wrestrict false positives inside libstdc++), so the optimised build keeps it off.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(T4_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
