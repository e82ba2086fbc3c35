-- class(name, super): a Lua class, or one extending an engine class (any
-- published class with a `create`, such as felt.Scene, felt.Node or a
-- widget). `new`/`create` build the object (for an engine super, the C++
-- object, with the Lua class as its peer) and call `ctor`. A class that
-- defines onEnter, onExit, onCleanup, onEnterTransitionFinish or
-- onExitTransitionStart receives those node events.
local host = ...
local setPeerClass, isEngineClass, attachNodeEvents = host.setPeerClass, host.isEngineClass, host.attachNodeEvents

local nodeEventMethods = {
  enter = "onEnter",
  exit = "onExit",
  cleanup = "onCleanup",
  enterTransitionFinish = "onEnterTransitionFinish",
  exitTransitionStart = "onExitTransitionStart",
}

host.setNodeEventDispatcher(function(node, event)
  local name = nodeEventMethods[event]
  local method = name and node[name]
  if method then method(node) end
end)

local function wantsNodeEvents(instance)
  for _, name in pairs(nodeEventMethods) do
    if instance[name] then return true end
  end
  return false
end

local function engineCreator(super)
  if rawget(super, "__createWithClassName") then
    -- A scene carries the name of the class the module declared.
    return function(cls) return super.create(cls.__cname) end
  end
  return function(_, ...) return super.create(...) end
end

function class(classname, super)
  if type(classname) ~= "string" then error("class name must be a string", 2) end
  local cls = {__cname = classname}
  local superType = type(super)
  if superType == "function" then
    cls.__create = function(_, ...) return super(...) end
  elseif superType == "table" then
    if isEngineClass(super) then
      if type(rawget(super, "create")) ~= "function" then
        error("class '" .. classname .. "': engine class " .. tostring(super.__cname) .. " has no create", 2)
      end
      cls.__create = engineCreator(super)
    end
    cls.super = super
    setmetatable(cls, {__index = super})
  elseif super ~= nil then
    error("class '" .. classname .. "': super must be a class or a function that creates the object", 2)
  end
  cls.__index = cls
  if cls.ctor == nil then cls.ctor = function() end end

  function cls.new(...)
    local instance
    local create = cls.__create
    if create then
      instance = create(cls, ...)
      if instance == nil then error("class '" .. classname .. "': the creator returned nothing", 2) end
      if type(instance) == "userdata" then
        setPeerClass(instance, cls)
        if wantsNodeEvents(instance) then attachNodeEvents(instance) end
      else
        setmetatable(instance, cls)
      end
    else
      instance = setmetatable({}, cls)
    end
    instance.class = cls
    instance:ctor(...)
    return instance
  end

  -- Cls.create(...) and Cls:create(...) both work.
  function cls.create(first, ...)
    if first == cls then return cls.new(...) end
    return cls.new(first, ...)
  end

  return cls
end

host.describe("", "class", "function", "(name: string, super?: table|function): table",
  "A Lua class, or one extending an engine class; Cls.create/Cls.new build the object and call ctor.")
