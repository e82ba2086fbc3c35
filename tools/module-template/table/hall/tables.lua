-- Game id -> the module of its table view (a table with create(scene,
-- enterMsg) and destroy()).
return {[{{GAME_ID}}] = "gametable.TableView"}
