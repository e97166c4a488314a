// placeholder so the game library has a source until its modules land
