-- Module loading: the host's searcher sits behind package.preload, and one
-- module has one name whether it is spelled "a.b" or "a/b".
local host = ...

local rawrequire = require
package.searchers[2] = host.searchModule

local function canonical(name)
  if type(name) ~= "string" then return name end
  return (name:gsub("/", "."))
end

function require(name)
  return rawrequire(canonical(name))
end

-- Drops the module and loads it again; if the new code fails to load, the
-- old module stays and the error is raised.
function reloadModule(name)
  name = canonical(name)
  local old = package.loaded[name]
  package.loaded[name] = nil
  local ok, result = pcall(rawrequire, name)
  if not ok then
    package.loaded[name] = old
    error(result, 0)
  end
  return result
end

host.describe("", "require", "function", "(name: string): any",
  "Loads a module through the search paths (writable first); 'a.b' and 'a/b' are one module; text only.")
host.describe("", "reloadModule", "function", "(name: string): any", "Drops a module and loads it again.")
